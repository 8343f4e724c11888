/*
 * Writes a complete report of an evaluation: text tables to the terminal and results.txt, two CSV
 * files, the plots as PNG files and a self-contained report.html. WriteReportFolder loads the
 * evaluation, has WriteReport fill a staging folder, and commits that folder at the end. Report
 * does the work: its Write method goes from tables to plots to the page, and building a piece of
 * the page often writes a file as well. The page itself is written last, when all its parts exist.
 * Text and page use the same pooled and per-sequence cells, so their figures agree.
 */
#include "report/report_writer.h"

#include "analysis/cell_figures.h"
#include "analysis/evaluation.h"
#include "analysis/provenance_text.h"
#include "analysis/score_tables.h"
#include "analysis/two_sided_tables.h"
#include "common/error.h"
#include "common/progress.h"
#include "common/staged_folder.h"
#include "dataset/attributes.h"
#include "media/plots.h"
#include "report/frame_strip.h"
#include "report/report_html.h"
#include "report/report_plots.h"
#include "report/two_sided_plot.h"
#include "report/two_sided_section.h"

#include <cstdio>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace votrack {
namespace {

void WriteBytes(const fs::path &path, const std::string &bytes)
{
    // A sequence's files are named by its path below the set ("got10k/val/X-success.png").
    std::error_code ec;
    // The error code is ignored on purpose: if the folder could not be made, opening the file
    // fails and the check below reports it.
    fs::create_directories(path.parent_path(), ec);
    // Binary mode keeps the PNG bytes as they are, without translated line ends.
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Closed before the check, because buffered bytes are written out only then, and a full disk
    // may show up no earlier.
    file.close();
    if (!file) {
        throw Error(path.string() + ": cannot write");
    }
}

std::string Fixed(double value, int decimals)
{
    char text[64];
    std::snprintf(text, sizeof(text), "%.*f", decimals, value);
    return text;
}

std::vector<size_t> AllSequences(const Manifest &manifest)
{
    std::vector<size_t> all;
    for (size_t s = 0; s < manifest.sequences.size(); ++s) {
        all.push_back(s);
    }
    return all;
}

std::vector<Cell> Pooled(const Evaluation &evaluation, const std::vector<size_t> &positions)
{
    std::vector<Cell> cells;
    for (size_t t = 0; t < evaluation.manifest.trackers.size(); ++t) {
        // Pushed in the manifest's order of trackers, which the tables and plots rely on to find
        // label and colour.
        cells.push_back(PoolCells(evaluation, t, positions));
    }
    return cells;
}

std::vector<Cell> OnSequence(const Evaluation &evaluation, size_t sequence)
{
    std::vector<Cell> cells;
    for (const std::vector<Cell> &row : evaluation.cells) {
        // Picks one column of the grid, again with a cell per tracker in the manifest's order. The
        // cells are copied, their runs included.
        cells.push_back(row[sequence]);
    }
    return cells;
}

// The main score of a cell: success AUC, or failures per 100 frames.
std::string MainScore(const Manifest &manifest, const Cell &cell)
{
    // The two scores point opposite ways: fewer failures are better, while a larger area is
    // better.
    return manifest.protocol == Protocol::Reset ? Fixed(FailuresPer100(cell), 2) : Fixed(Auc(cell.success), 3);
}

std::string TrackerTableHtml(const std::string &id, const Manifest &m, const std::vector<Cell> &cells)
{
    const bool reset = m.protocol == Protocol::Reset;
    // The extra column appears when the cells given here have frames with the target absent, so
    // tables of one report may differ in width.
    const bool absent = AnyAbsent(cells);
    std::vector<std::vector<std::string>> rows;
    for (size_t t = 0; t < cells.size(); ++t) {
        const Cell &c = cells[t];
        const std::string timing[] = {TimeText(c, 50), TimeText(c, 99)};
        if (reset) {
            // The order of these values must match the header lists below; a column added in one
            // place needs its partner in the other.
            rows.push_back({m.trackers[t].label, FigureText(BurnInAccuracy(c), 3, "n/a"), std::to_string(c.failures),
                            Fixed(FailuresPer100(c), 2), timing[0], timing[1], Fixed(Accuracy(c), 3),
                            FigureText(Eao(m, c), 3, "n/a")});
        } else {
            rows.push_back({m.trackers[t].label, Fixed(Auc(c.success), 3),
                            Fixed(c.precision[static_cast<size_t>(kPrecisionThreshold)], 3), TrackedText(c), timing[0],
                            timing[1], Fixed(c.overlaps.AverageOverlap(), 3), Fixed(c.overlaps.SuccessRate50(), 3),
                            Fixed(c.overlaps.SuccessRate75(), 3), Fixed(NormPrecision(c), 3)});
        }
        if (absent) {
            // A share becomes a percentage with one decimal: 0.953 reads "95.3%".
            rows.back().push_back(Fixed(100.0 * AbsentRight(c), 1) + "%");
        }
    }
    // The star goes on the two time columns when some folder's runs had more workers than cores.
    const std::string mark = TimesContended(m) ? "*" : "";
    std::vector<std::string> header =
        reset ? std::vector<std::string>{"tracker",
                                         "accuracy",
                                         "failures",
                                         "fail/100 fr",
                                         "median cpu ms" + mark,
                                         "p99 cpu ms" + mark,
                                         "acc all",
                                         "EAO"}
              : std::vector<std::string>{"tracker",           "AUC", "P@20",  "tracked", "median cpu ms" + mark,
                                         "p99 cpu ms" + mark, "AO",  "SR.50", "SR.75",   "NPrec"};
    if (absent) {
        header.push_back("absent ok");
    }
    return HtmlTable(id, header, rows);
}

// Every folder's provenance as a table.
std::string ProvenanceHtml(const Manifest &manifest)
{
    // Evaluations without this record still get a report; the section then says so instead of
    // showing an empty table.
    if (manifest.provenance.empty()) {
        return "<p>Not recorded (the output of an older votrack).</p>\n";
    }
    std::vector<std::vector<std::string>> rows;
    std::string commands;
    for (const Provenance &p : manifest.provenance) {
        // One folder needs no name and is called "this run"; with several, the folder's path tells
        // the rows apart. A shard named 2 adds " (shard 2)".
        const std::string folder =
            (manifest.provenance.size() < 2 ? "this run" : p.dir) + (p.shard.empty() ? "" : " (shard " + p.shard + ")");
        rows.push_back({folder, p.version + ", " + p.commit, p.host, p.started + " to " + p.ended,
                        std::to_string(p.jobs) + ", " + std::to_string(p.workers) + ", " + std::to_string(p.cores),
                        LoadAverages(p.loadStarted) + ", " + LoadAverages(p.loadEnded)});
        // Command lines can be long, so they are gathered for a block below the table, led by the
        // folder when there are several.
        commands += (manifest.provenance.size() < 2 ? "" : p.dir + ": ") + p.commandLine + "\n";
    }
    return HtmlTable("provenance",
                     {"folder", "library, source commit", "host", "UTC", "--jobs, workers, cores",
                      "load average at start, at end"},
                     rows) +
           "<pre class=\"commands\">" + HtmlEscape(commands) + "</pre>\n";
}

// Above everything: what the reader must know before trusting a figure.
std::string WarningsHtml(const Manifest &m)
{
    std::string html;
    // The warnings are plain text and must be escaped here, as HtmlPage puts the body in
    // unchanged.
    for (const std::string &warning : ProvenanceWarnings(m)) {
        html += "<p class=\"warning\">" + HtmlEscape(warning) + "</p>\n";
    }
    return html;
}

// A swatch and its label in one box that does not break, so a narrow page
// wraps between entries, never between a colour and its name.
std::string KeyEntry(const cv::Scalar &colour, const std::string &label)
{
    return "<span class=\"entry\"><span class=\"swatch\" style=\"background:" + HtmlColour(colour) + "\"></span>" +
           HtmlEscape(label) + "</span>";
}

std::string ColourKey(const Manifest &m)
{
    std::string html = "<p class=\"key\">" + KeyEntry(GroundTruthColour(), "ground truth");
    for (const ManifestTracker &t : m.trackers) {
        // The space between entries is the place where a line may break, since the entries
        // themselves do not wrap.
        html += " " + KeyEntry(TrackerColour(t.key), t.label);
    }
    return html + "</p>\n";
}

// Which run a sequence's strip and video show, when it has several.
std::string ShownRun(const Manifest &m, size_t sequence)
{
    const ManifestSequence &seq = m.sequences[sequence];
    const size_t run = StripRun(seq);
    // Empty when a single run leaves nothing to tell, or when no run starts on frame 1 and so no
    // boxes are drawn.
    if (seq.runs.size() < 2 || run >= seq.runs.size()) {
        return "";
    }
    // Counted from 1 for the reader: index 0 of 20 runs reads "1 of 20".
    return "run " + seq.runs[run].name + " (" + std::to_string(run + 1) + " of " + std::to_string(seq.runs.size()) +
           ", from frame " + std::to_string(seq.runs[run].firstFrame) + ")";
}

// Holds what the parts of one report share: the evaluation, the target folder and the options. The
// evaluation is kept by reference and must outlive the object, which WriteReport ensures by using
// it within a single call.
class Report {
public:
    Report(const Evaluation &evaluation, const std::string &dir, const ReportOptions &options)
        : mEval(evaluation), mDir(dir), mOptions(options)
    {
    }

    void Write()
    {
        const Manifest &m = mEval.manifest;
        std::vector<std::vector<std::string>> attributes;
        for (const ManifestSequence &seq : m.sequences) {
            // One list per sequence, in the manifest's order, so the positions in the groups can
            // be used as indices into the sequences.
            attributes.push_back(seq.attributes);
        }
        const auto groups = GroupByAttribute(attributes);

        // The text report is collected in one string, so that the terminal and results.txt receive
        // exactly the same tables.
        std::string text;
        for (size_t s = 0; s < m.sequences.size(); ++s) {
            text += FormatTrackerTable(SequenceTitle(m, s), m, OnSequence(mEval, s));
        }
        const std::vector<Cell> overall = Pooled(mEval, AllSequences(m));
        int totalFrames = 0;
        for (const ManifestSequence &seq : m.sequences) {
            totalFrames += seq.frames;
        }
        // Stays empty unless runs are pooled; both the overall title and the page's first
        // paragraph carry it.
        const std::string pooledRuns = PoolsRuns(m) ? "; " + PooledRunsText(m) : "";
        const std::string overallTitle =
            "overall (" + std::to_string(m.sequences.size()) + " sequences, " + std::to_string(totalFrames) +
            " frames" + pooledRuns +
            ((m.protocol == Protocol::Reset) ? ", reset protocol; pooled)" : "; AUC and P@20 averaged over sequences)");
        text += FormatTrackerTable(overallTitle, m, overall);
        // Kept apart from the text because the page repeats it under "Notes".
        const std::string legend = TableLegend(m) + UnknownLegend(mEval);
        const std::string attributeTable = groups.empty() ? "" : "\n" + FormatAttributeTable(mEval, groups);
        text += legend + attributeTable + "\n" + ProvenanceText(m);
        const std::vector<TwoSidedRow> twoSided = TwoSidedRows(mEval, groups);
        text += FormatTwoSidedTable(mEval, twoSided);
        std::fputs(text.c_str(), stdout);
        // Warnings go to the error stream, so output redirected from the terminal holds just the
        // tables.
        for (const std::string &warning : ProvenanceWarnings(m)) {
            std::fprintf(stderr, "votrack: warning: %s\n", warning.c_str());
        }
        // Flushed now, since the pictures and videos that follow can take long and the tables
        // should be readable meanwhile.
        std::fflush(stdout);
        WriteBytes(fs::path(mDir) / "results.txt", text);
        WriteBytes(fs::path(mDir) / "scores.csv", ScoresCsv(mEval));
        WriteBytes(fs::path(mDir) / "stops.csv", StopsCsv(mEval));

        // The body is joined from finished markup, so plain values such as the switches and the
        // protocol's name are escaped here one by one.
        std::string body = WarningsHtml(m) + "<p>" +
                           HtmlEscape(m.command == "alone" ? "votrack alone" : "votrack eval") + ", protocol <b>" +
                           HtmlEscape(ProtocolName(m.protocol)) + "</b>, " + std::to_string(m.sequences.size()) +
                           " sequences, " + std::to_string(totalFrames) + " frames" + pooledRuns +
                           (m.scale != 1.0 ? ", frames scaled by " + Fixed(m.scale, 2) : "") +
                           "; switches: " + HtmlEscape(m.switches) + "</p>\n" + ColourKey(m);
        body += "<h2>Overall</h2>\n" + TrackerTableHtml("overall", m, overall);
        body += "<div class=\"plots\">\n";
        // Under the reset protocol the report shows failures and accuracy; the other protocols get
        // success and precision curves.
        if (m.protocol == Protocol::Reset) {
            body += Plot("ar.png", AccuracyRobustnessPlot("Accuracy-robustness (reset protocol)", m, overall));
            body += Plot("failures.png", FailuresChart(mEval));
        } else {
            const std::string protocol = ProtocolTitle(m);
            body += Plot("success.png", SuccessPlot("Success plots of " + protocol, m, overall));
            body += Plot("precision.png", PrecisionPlot("Precision plots of " + protocol, m, overall));
        }
        body += "</div>\n";
        if (!groups.empty()) {
            body += AttributeSection(groups);
        }
        // Relies on TwoSidedRows placing the overall rows first, one per tracker; the rows after
        // them are left out of the plot.
        const std::vector<TwoSidedRow> overallTwoSided(twoSided.begin(), twoSided.begin() + m.trackers.size());
        body += TwoSidedSection(mEval, twoSided,
                                Plot("ontarget.png", TwoSidedPlot("On target and false box: " + ProtocolTitle(m),
                                                                  TrackerPoints(m, overallTwoSided))));
        body += SequenceSection();
        body += "<h2>Notes</h2>\n<pre>" + HtmlEscape(legend) + "</pre>\n";
        body += "<h2>Provenance</h2>\n" + ProvenanceHtml(m);
        // Written after all plots, so a picture that cannot be encoded or stored stops the report
        // before there is a page.
        WriteBytes(fs::path(mDir) / "report.html", HtmlPage("Tracking evaluation: " + ProtocolTitle(m), body));
    }

private:
    static std::string ProtocolTitle(const Manifest &m)
    {
        switch (m.protocol) {
            case Protocol::Touch:
                return "OPE (touch)";
            case Protocol::Tre:
                return "TRE";
            case Protocol::Sre:
                return "SRE";
            // Protocols without a title of their own, such as the reset protocol, appear under
            // their plain name.
            default:
                return ProtocolName(m.protocol);
        }
    }

    // Writes the plot as a file and returns it as an image of the page.
    std::string Plot(const std::string &name, const cv::Mat &image)
    {
        // Encoded once: the file and the page get the same bytes. The name serves as file name,
        // alternative text and label in an error message, and may contain folders, which
        // WriteBytes creates.
        const std::string png = EncodePng(image, name);
        WriteBytes(fs::path(mDir) / name, png);
        return HtmlPngImage(png, image.cols, name);
    }

    std::string AttributeSection(const std::map<std::string, std::vector<size_t>> &groups)
    {
        const Manifest &m = mEval.manifest;
        std::vector<std::string> header{"attribute", "sequences"};
        for (const ManifestTracker &t : m.trackers) {
            header.push_back(t.label);
        }
        std::vector<std::vector<std::string>> rows;
        std::string plots = "<div class=\"plots\">\n";
        // The groups come from a std::map, so rows and plots are sorted by attribute. A sequence
        // with several attributes counts in each of their groups.
        for (const auto &group : groups) {
            std::string names;
            for (size_t s : group.second) {
                names += (names.empty() ? "" : " ") + m.sequences[s].name;
            }
            std::vector<std::string> row{group.first, names};
            // Pooled once per group and used for both the table row and the plot, so the two show
            // the same figures.
            const std::vector<Cell> pooled = Pooled(mEval, group.second);
            for (const Cell &cell : pooled) {
                row.push_back(MainScore(m, cell));
            }
            rows.push_back(row);
            const std::string title = group.first + " (" + std::to_string(group.second.size()) + " sequences)";
            plots +=
                (m.protocol == Protocol::Reset)
                    ? Plot("attribute-" + group.first + "-ar.png",
                           AccuracyRobustnessPlot("Accuracy-robustness: " + title, m, pooled))
                    : Plot("attribute-" + group.first + "-success.png", SuccessPlot("Success: " + title, m, pooled));
        }
        return "<h2>Per attribute</h2>\n<p>" +
               std::string((m.protocol == Protocol::Reset)
                               ? "Failures per 100 frames over the frames of the sequences with the attribute."
                               : "Success AUC over the sequences with the attribute, each weighing the same.") +
               "</p>\n" + HtmlTable("attributes", header, rows) + plots + "</div>\n";
    }

    std::string SequenceSection()
    {
        const Manifest &m = mEval.manifest;
        std::vector<std::string> header{"sequence", "frames", "attributes"};
        for (const ManifestTracker &t : m.trackers) {
            header.push_back(t.label);
        }
        std::vector<std::vector<std::string>> rows;
        // Gathered separately from the rows, so that the table of all sequences can stand above
        // the first sequence's pictures.
        std::string sections;
        // Progress needs both the option and a terminal on the error stream, which keeps it out of
        // redirected logs.
        Progress progress("report", static_cast<int>(m.sequences.size()),
                          mOptions.progress && Progress::StderrIsTerminal());
        for (size_t s = 0; s < m.sequences.size(); ++s) {
            const ManifestSequence &seq = m.sequences[s];
            std::string attributes;
            for (const std::string &code : seq.attributes) {
                attributes += (attributes.empty() ? "" : ",") + code;
            }
            std::vector<std::string> row{seq.name, std::to_string(seq.frames), attributes};
            const std::vector<Cell> cells = OnSequence(mEval, s);
            for (const Cell &cell : cells) {
                row.push_back(MainScore(m, cell));
            }
            rows.push_back(row);
            sections += "<h3 id=\"seq-" + HtmlEscape(seq.name) + "\">" + HtmlEscape(SequenceTitle(m, s)) + "</h3>\n";
            const std::string shown = ShownRun(m, s);
            if (!shown.empty()) {
                sections += "<p class=\"run\">Frames and boxes of " + HtmlEscape(shown) + "</p>\n";
            }
            // The strip is embedded in the page at 150 pixels high; unlike the plots it is not
            // stored as a file.
            sections += HtmlImage(FrameStrip(mEval, s, mOptions.stripFrames, 150), seq.name + " frames");
            // Curves per sequence are left out under the reset protocol, where the row's failures
            // are the main figure.
            if (m.protocol != Protocol::Reset) {
                sections += "<div class=\"plots\">\n" +
                            Plot(seq.name + "-success.png", SuccessPlot("Success plot: " + seq.name, m, cells)) +
                            Plot(seq.name + "-precision.png", PrecisionPlot("Precision plot: " + seq.name, m, cells)) +
                            "</div>\n";
            }
            if (mOptions.video) {
                std::error_code ec;
                // The video writer does not create folders, and a sequence name may contain some:
                // "got10k/val/X" needs videos/got10k/val before X.avi can be opened. An error here
                // is ignored, because opening the video then fails and throws.
                fs::create_directories((fs::path(mDir) / "videos" / seq.name).parent_path(), ec);
                WriteComparisonVideo(mEval, s, (fs::path(mDir) / "videos" / (seq.name + ".avi")).string());
                // The link is relative, so it still works when the whole folder is moved, but the
                // video is not part of the page.
                sections += "<p><a href=\"videos/" + HtmlEscape(seq.name) + ".avi\">comparison video</a>" +
                            (shown.empty() ? "" : " (" + HtmlEscape(shown) + ")") + "</p>\n";
            }
            // Counted after the sequence is done, including its video, so the last update equals
            // the total.
            progress.Update(static_cast<int>(s) + 1);
        }
        progress.Finish();
        return "<h2>Per sequence</h2>\n<p>" +
               std::string((m.protocol == Protocol::Reset) ? "Failures per 100 frames." : "Success AUC.") + "</p>\n" +
               HtmlTable("sequences", header, rows) + ColourKey(m) + sections;
    }

    const Evaluation &mEval;
    std::string mDir;
    ReportOptions mOptions;
};

} // namespace

void WriteReport(const Evaluation &evaluation, const std::string &dir, const ReportOptions &options)
{
    Report(evaluation, dir, options).Write();
}

void WriteReportFolder(const std::vector<std::string> &dirs, const std::string &outDir, const ReportOptions &options)
{
    // All input folders are checked before any is loaded, so a mistyped path is reported at once.
    for (const std::string &dir : dirs) {
        std::error_code ec;
        if (!fs::is_directory(dir, ec)) {
            throw Error(dir + ": no such folder");
        }
    }
    // Loaded before anything is removed or created: results that cannot be read leave the output
    // folder as it was.
    const Evaluation evaluation = LoadEvaluation(dirs, options.only);
    // What a report stopped halfway left: nothing to go on from.
    for (const std::string &stale : StagedFolder::Stale(outDir)) {
        std::error_code ec;
        // Failing to remove a leftover does not stop the new report.
        fs::remove_all(stale, ec);
    }
    StagedFolder stage(outDir);
    // Everything goes into the staging folder. If writing throws, Commit below is not reached, so
    // a half-written report is not put in place.
    WriteReport(evaluation, stage.Path(), options);
    stage.Commit();
    // Names the files where they end up after the commit, not their staging paths.
    std::printf("wrote %s, %s and the plots\n", stage.Final("report.html").c_str(), stage.Final("results.txt").c_str());
}

} // namespace votrack
