/*
 * Turns evaluated cells into the text a report shows: fixed-width tables, their legends and a CSV
 * of scores. FormatTrackerTable first builds a list of columns from the protocol, the number of
 * starts and the cells, then draws the header and every row from that list, so the two cannot
 * drift apart. The attribute table pools cells itself, group by group, while the tracker table
 * prints the cells it is handed. The functions share no state: each reads its arguments and
 * returns a string, so they can be called in any order. Figures that are not known travel as an
 * empty optional until FigureText puts "n/a" or "nan" in their place.
 */
#include "analysis/score_tables.h"

#include "analysis/cell_figures.h"
#include "analysis/provenance_text.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <optional>

namespace votrack {
namespace {

// The width of the tracker column: the longest name in bytes, but at least 16. Names of 9 and 22
// bytes give 22, names of 9 and 12 give 16.
int NameWidth(const Manifest &manifest)
{
    int width = 16;
    for (const ManifestTracker &t : manifest.trackers) {
        width = std::max(width, static_cast<int>(t.name.size()));
    }
    return width;
}

double TrackedShare(const Cell &cell)
{
    // The cast keeps the division from being one of integers (537 of 1000 frames is 0.537, not 0),
    // and the divisor of at least 1 turns a cell without frames into 0 instead of a division by
    // zero.
    return static_cast<double>(cell.tracked) / std::max(1, cell.frames);
}

// None for results that hold boxes alone: they do not say what the tracker reported.
std::optional<double> KnownTrackedShare(const Cell &cell)
{
    return cell.trackedKnown ? std::optional<double>(TrackedShare(cell)) : std::nullopt;
}

// "20 TRE runs, 1140 frames pooled".
std::string PooledRuns(const Manifest &manifest, size_t runs, int frames)
{
    // Whatever is not TRE is written as SRE, so this is only right for a manifest for which
    // PoolsRuns holds; SequenceTitle asks that first.
    return std::to_string(runs) + (manifest.protocol == Protocol::Tre ? " TRE" : " SRE") + " runs, " +
           std::to_string(frames) + " frames pooled";
}

// Frames count from 1 and a run goes on to the end of its sequence, both ends included, hence the
// + 1. In a sequence of 100 frames, runs from frames 1 and 51 give 100 + 50 = 150, so a frame
// covered by several runs counts once for each.
int PooledFrames(const ManifestSequence &seq)
{
    int frames = 0;
    for (const ManifestRun &run : seq.runs) {
        frames += seq.frames - run.firstFrame + 1;
    }
    return frames;
}

// The spread over --starts of one figure of a start's runs.
template <typename Figure> double StartSpread(const Cell &cell, Figure figure)
{
    // One value per start goes into the standard deviation. The mean that comes with it is
    // dropped: the figure printed beside the spread is taken from the cell itself, not from the
    // mean of its starts.
    std::vector<double> values;
    for (const StartFigures &start : cell.starts) {
        values.push_back(figure(start));
    }
    return MeanAndSpread(values).sd;
}

// The threshold in pixels is itself the index into the precision curve. A start without a curve
// gives 0 rather than a read past the end of an empty vector.
double StartPrecision(const StartFigures &start)
{
    return start.precision.empty() ? 0.0 : start.precision[static_cast<size_t>(kPrecisionThreshold)];
}

// The burn-in accuracy of one start, matching the "accuracy" column, which takes the same figure
// from the whole cell.
double StartAccuracy(const StartFigures &start)
{
    return start.burnInAccuracy.Mean();
}

// The counterpart of the "fail/100 fr" column for one start: 3 failures in 600 frames give 0.5. A
// start without frames is divided by 1, not by 0.
double StartRate(const StartFigures &start)
{
    return 100.0 * start.failures / std::max(1, start.frames);
}

// One column of the tracker table. The header and all values are padded to the same width, and
// `value` is called once for each row when the table is drawn, not when the column is added.
struct TableColumn {
    std::string header;
    int width;
    // May hold references to what its lambda captured (the EAO column keeps one to the manifest),
    // so a column must not outlive the call that built it.
    std::function<std::string(const Cell &)> value;
};

// `format` must take exactly one double, and nothing checks that at this call. The result is cut
// at 63 characters, far more than the short formats used here need for a share or a rate.
std::string Fixed(const char *format, double value)
{
    char text[64];
    std::snprintf(text, sizeof(text), format, value);
    return text;
}

// Two blanks of indent, then `text` right-aligned to `width` (left-aligned for a negative width).
std::string Padded(const std::string &text, int width)
{
    const size_t size = static_cast<size_t>(std::abs(width));
    // Sizes are unsigned: without the comparison a text longer than the width would wrap round to
    // a huge pad. Such a text is kept whole and pushes the rest of its row to the right.
    const std::string pad(text.size() < size ? size - text.size() : 0, ' ');
    // The two blanks of indent come with left alignment only and are not part of the width:
    // Padded("ab", -4) is six characters, Padded("ab", 4) is four. The first cell of a row thus
    // brings the indent of the whole row.
    return width < 0 ? "  " + text + pad : pad + text;
}

// Shared by the legends of the reset protocol and of the others, so both explain absent frames in
// the same words.
std::string AbsentLegend()
{
    return "Frames without the target (marked absent in the ground truth) count in no overlap or distance\n"
           "figure; absent ok: the share of them on which the tracker reported nothing.\n";
}

} // namespace

std::string TrackedText(const Cell &cell)
{
    const std::optional<double> share = KnownTrackedShare(cell);
    return share ? Fixed("%.1f%%", 100.0 * *share) : "n/a";
}

std::string TimeText(const Cell &cell, double percentile)
{
    // CPU times count only if every timed call has one, which the equal sizes tell: 100 wall-clock
    // times beside 99 CPU times print "n/a", since a percentile over part of the calls would not
    // compare with other cells.
    const bool known = !cell.timedCpuMs.empty() && cell.timedCpuMs.size() == cell.timedMs.size();
    return FigureText(known ? std::optional<double>(Percentile(cell.timedCpuMs, percentile)) : std::nullopt, 2, "n/a");
}

bool PoolsRuns(const Manifest &manifest)
{
    return manifest.protocol == Protocol::Tre || manifest.protocol == Protocol::Sre;
}

std::string PooledRunsText(const Manifest &manifest)
{
    // Runs and frames are summed over all sequences before the text is made, so sequences with
    // different numbers of runs add up correctly.
    size_t runs = 0;
    int frames = 0;
    for (const ManifestSequence &seq : manifest.sequences) {
        runs += seq.runs.size();
        frames += PooledFrames(seq);
    }
    return PooledRuns(manifest, runs, frames);
}

// `sequence` must be an index into manifest.sequences. The bracket opened after the name stays
// open while the parts that apply are appended, and is closed on return, as in "seqC (100 frames,
// 640x480, reset protocol, 3 starts)".
std::string SequenceTitle(const Manifest &manifest, size_t sequence)
{
    const ManifestSequence &seq = manifest.sequences[sequence];
    std::string title = seq.name + " (" + std::to_string(seq.frames) + " frames, " + std::to_string(seq.width) + "x" +
                        std::to_string(seq.height);
    if (PoolsRuns(manifest)) {
        // The frame count earlier in the title is the sequence's length; this one is the sum over
        // its runs and is usually larger.
        title += "; " + PooledRuns(manifest, seq.runs.size(), PooledFrames(seq));
    } else if (manifest.protocol == Protocol::Reset) {
        title += ", reset protocol";
    }
    if (manifest.starts > 1) {
        title += ", " + std::to_string(manifest.starts) + " starts";
    }
    return title + ")";
}

// cells[t] must belong to manifest.trackers[t]: rows are matched to names by position, so there
// may be fewer cells than trackers but not more.
std::string FormatTrackerTable(const std::string &title, const Manifest &manifest, const std::vector<Cell> &cells)
{
    const int width = NameWidth(manifest);
    const bool reset = manifest.protocol == Protocol::Reset;
    // With several starts every mean is followed by its standard deviation over the starts.
    const bool spreads = manifest.starts > 1;
    std::vector<TableColumn> columns;
    // The order of the calls to `add` is the order of the columns in the table. Each "sd" has to
    // follow directly after the figure it belongs to, as its header does not say which one that
    // is.
    const auto add = [&columns](const std::string &header, int columnWidth,
                                std::function<std::string(const Cell &)> value) {
        columns.push_back(TableColumn{header, columnWidth, std::move(value)});
    };
    // The columns of the OTB toolkit first, in the order scripts read them;
    // the other toolkits' figures after them.
    if (reset) {
        add("accuracy", 9, [](const Cell &c) { return FigureText(BurnInAccuracy(c), 3, "n/a"); });
        if (spreads) {
            add("sd", 6, [](const Cell &c) { return Fixed("%.3f", StartSpread(c, StartAccuracy)); });
        }
        add("failures", 9, [](const Cell &c) { return std::to_string(c.failures); });
        add("fail/100 fr", 13, [](const Cell &c) { return Fixed("%.2f", FailuresPer100(c)); });
        if (spreads) {
            add("sd", 6, [](const Cell &c) { return Fixed("%.2f", StartSpread(c, StartRate)); });
        }
    } else {
        add("AUC", 7, [](const Cell &c) { return Fixed("%.3f", Auc(c.success)); });
        if (spreads) {
            add("sd", 6, [](const Cell &c) {
                // The spread needs the AUC of each start, so it is computed here from the start's
                // own success curve.
                return Fixed("%.3f", StartSpread(c, [](const StartFigures &f) { return Auc(f.success); }));
            });
        }
        add("P@20", 7,
            [](const Cell &c) { return Fixed("%.3f", c.precision[static_cast<size_t>(kPrecisionThreshold)]); });
        if (spreads) {
            add("sd", 6, [](const Cell &c) { return Fixed("%.3f", StartSpread(c, StartPrecision)); });
        }
        add("tracked", 8, [](const Cell &c) { return TrackedText(c); });
    }
    // Marked when some of the times waited for cores (ContentionNote).
    const std::string mark = TimesContended(manifest) ? "*" : "";
    // The width of 11 fits the ten characters of "med cpu ms" and the mark, so the columns stay in
    // line with or without it.
    add("med cpu ms" + mark, 11, [](const Cell &c) { return TimeText(c, 50); });
    add("p99 cpu ms" + mark, 11, [](const Cell &c) { return TimeText(c, 99); });
    if (reset) {
        add("acc all", 8, [](const Cell &c) { return Fixed("%.3f", Accuracy(c)); });
        // Eao needs the manifest besides the cell; the reference holds because the columns are
        // used up before this function returns.
        add("EAO", 7, [&manifest](const Cell &c) { return FigureText(Eao(manifest, c), 3, "n/a"); });
    } else {
        add("AO", 7, [](const Cell &c) { return Fixed("%.3f", c.overlaps.AverageOverlap()); });
        add("SR.50", 7, [](const Cell &c) { return Fixed("%.3f", c.overlaps.SuccessRate50()); });
        add("SR.75", 7, [](const Cell &c) { return Fixed("%.3f", c.overlaps.SuccessRate75()); });
        add("NPrec", 7, [](const Cell &c) { return Fixed("%.3f", NormPrecision(c)); });
    }
    // Decided from the cells of this table alone, so the table of one sequence may have the column
    // while that of another has not.
    if (AnyAbsent(cells)) {
        add("absent ok", 10, [](const Cell &c) { return Fixed("%.1f%%", 100.0 * AbsentRight(c)); });
    }

    std::string text = title + "\n" + Padded("tracker", -width);
    for (const TableColumn &column : columns) {
        // The blank is outside the column's width and keeps two columns apart even where a value
        // fills its own.
        text += " " + Padded(column.header, column.width);
    }
    text += "\n";
    for (size_t t = 0; t < cells.size(); ++t) {
        text += Padded(manifest.trackers[t].name, -width);
        for (const TableColumn &column : columns) {
            text += " " + Padded(column.value(cells[t]), column.width);
        }
        text += "\n";
    }
    return text;
}

// `groups` maps an attribute to the indices of its sequences. A sequence with several attributes
// counts in the row of each, so the rows overlap and do not add up to the overall figure. Rows
// come in the map's order, by attribute name.
std::string FormatAttributeTable(const Evaluation &evaluation, const std::map<std::string, std::vector<size_t>> &groups)
{
    const Manifest &m = evaluation.manifest;
    const bool reset = m.protocol == Protocol::Reset;
    std::string text =
        std::string(reset ? "failures per 100 frames per attribute (frames of the sequences with it, pooled)\n"
                          : "success AUC per attribute (sequences with it, weighed equally)\n");
    char cell[128];
    std::snprintf(cell, sizeof(cell), "  %-10s %4s", "attribute", "seqs");
    text += cell;
    for (const ManifestTracker &t : m.trackers) {
        // A column is as wide as its tracker's name but at least 8. The figures below repeat this
        // expression, and the two must change together or the numbers no longer stand under their
        // names.
        std::snprintf(cell, sizeof(cell), " %*s", std::max(8, static_cast<int>(t.name.size())), t.name.c_str());
        text += cell;
    }
    text += "\n";
    for (const auto &group : groups) {
        std::snprintf(cell, sizeof(cell), "  %-10s %4zu", group.first.c_str(), group.second.size());
        text += cell;
        for (size_t t = 0; t < m.trackers.size(); ++t) {
            // Pooled anew for every attribute and tracker, over the sequences of this group only.
            const Cell pooled = PoolCells(evaluation, t, group.second);
            // The format and the figure hang on the same condition: failure rates take two
            // decimals, AUC three.
            std::snprintf(cell, sizeof(cell), reset ? " %*.2f" : " %*.3f",
                          std::max(8, static_cast<int>(m.trackers[t].name.size())),
                          reset ? FailuresPer100(pooled) : Auc(pooled.success));
            text += cell;
        }
        text += "\n";
    }
    return text;
}

std::string TableLegend(const Manifest &manifest)
{
    if (manifest.protocol == Protocol::Reset) {
        // The range of lengths comes from EaoLengths of this manifest, so the legend names the
        // interval for the sequences at hand.
        return "\nReset protocol: a tracker whose overlap with the ground truth falls to 0, or that stops tracking\n"
               "itself (the library: no touch tracking on the frame), counts one failure and is started again on\n"
               "the ground truth 5 frames later (the library: a new instance and a new touch).\n"
               "accuracy: mean overlap over the frames tracked, the first 10 frames of every start left out (as\n"
               "VOT leaves out a burn-in; n/a: no frame past one); acc all: the same over every frame tracked\n"
               "after a start, start and failure frames excluded.\n"
               "EAO: VOT's expected average overlap: the mean overlap of a run from a start over its first N\n"
               "frames (0 after its failure), averaged over the starts and over N between the first and third\n"
               "quartiles of the sequences' lengths (" +
               std::to_string(EaoLengths(manifest).low) + ".." + std::to_string(EaoLengths(manifest).high) +
               " frames here; n/a: a run that neither failed nor lasted that long).\n" + AbsentLegend() +
               "fail/100 fr: failures per 100 frames of the sequences. Times: the CPU time of the thread of one\n"
               "tracker call per frame after a start (failure frames included), pooled over sequences; the\n"
               "library gets NV21, OpenCV BGR. The wall-clock time of every call is in results/ (ms).\n" +
               ContentionNote(manifest) + "switches: " + manifest.switches + "\n" + manifest.notes;
    }
    // Stays empty for protocols other than TRE and SRE, and then adds no line to the legend.
    std::string runs;
    if (manifest.protocol == Protocol::Tre) {
        runs = "TRE: every sequence run from 20 evenly spaced frames to its end, the runs' frames pooled.\n";
    } else if (manifest.protocol == Protocol::Sre) {
        runs = "SRE: every sequence run 12 times from a first box shifted by 10% (8 directions) or scaled by\n"
               "0.8, 0.9, 1.1, 1.2, the runs' frames pooled.\n";
    }
    // Under the detection protocol the library is scored on other modes than touch tracking.
    const std::string columns =
        manifest.protocol == Protocol::Detection
            ? "target (the library: detection or smart-zoom tracking on that frame; a frame without it scores as\n"
              "lost). Times: the CPU time of the thread of one tracker call per frame, frames 2..N on which the\n"
              "tracker worked (the library: frames of detection or smart-zoom tracking; re-init: every frame from\n"
              "the first detection on; hold: none), pooled over sequences; the library gets NV21, OpenCV BGR.\n"
              "The wall-clock time of every call is in results/ (ms).\n"
            : "target (the library: touch tracking on that frame; a frame without it scores as lost). Times: the\n"
              "CPU time of the thread of one tracker call per frame, frames 2..N on which the tracker worked (the\n"
              "library: touch-tracked frames; OpenCV: every frame), pooled over sequences; the library gets NV21,\n"
              "OpenCV BGR. The wall-clock time of every call is in results/ (ms).\n";
    // The literal before `columns` breaks off in mid-sentence ("reports the") and both variants of
    // `columns` go on with "target (the library: ...", so an edit to one has to be read together
    // with the other.
    return "\nAUC: area under the success plot (overlap thresholds 0, 0.05, ..., 1). P@20: share of frames whose\n"
           "centre error is at most 20 pixels. tracked: share of frames where the tracker itself reports the\n" +
           columns +
           "AO, SR.50, SR.75: GOT-10k's mean overlap and shares of frames with an overlap above 0.5 and 0.75,\n"
           "over the frames after each start, every frame weighing the same. NPrec: normalised precision\n"
           "(LaSOT, TrackingNet): area under the share of frames whose centre error, divided by the ground\n"
           "truth's width and height, is within 0, 0.01, ..., 0.5.\n" +
           AbsentLegend() + runs + ContentionNote(manifest) + "switches: " + manifest.switches + "\n" + manifest.notes;
}

std::string UnknownLegend(const Evaluation &evaluation)
{
    for (const std::vector<Cell> &row : evaluation.cells) {
        for (const Cell &cell : row) {
            // Either cause is enough and one text explains both, so the search ends at the first
            // such cell.
            if (!cell.trackedKnown || cell.timedMs.empty()) {
                return "n/a: not known. Times: no frame was timed (the tracker never worked on one, or its results\n"
                       "are boxes alone). tracked: the results are boxes alone, without what the tracker reported.\n";
            }
        }
    }
    return "";
}

std::string ScoresCsv(const Evaluation &evaluation)
{
    const Manifest &m = evaluation.manifest;
    // The 16 names here, the 16 conversions of the format below and its arguments have to stay in
    // the same order; a new figure is added in all three places.
    std::string text = "tracker,sequence,frames,auc,precision20,tracked,accuracy,failures,"
                       "ao,sr50,sr75,norm_precision,accuracy_burnin,eao,absent,absent_right\n";
    char line[512];
    for (size_t t = 0; t < m.trackers.size(); ++t) {
        for (size_t s = 0; s < m.sequences.size(); ++s) {
            // One line per tracker and sequence, tracker by tracker. The tracker is written by its
            // key, not by the name the tables show.
            const Cell &c = evaluation.cells[t][s];
            // Figures a cell has none of (no frame past a burn-in) are not a number.
            std::snprintf(line, sizeof(line), "%s,%s,%d,%.6f,%.6f,%s,%.6f,%d,%.6f,%.6f,%.6f,%.6f,%s,%s,%d,%.6f\n",
                          m.trackers[t].key.c_str(), m.sequences[s].name.c_str(), c.frames, Auc(c.success),
                          c.precision[static_cast<size_t>(kPrecisionThreshold)],
                          FigureText(KnownTrackedShare(c), 6, "nan").c_str(), Accuracy(c), c.failures,
                          c.overlaps.AverageOverlap(), c.overlaps.SuccessRate50(), c.overlaps.SuccessRate75(),
                          NormPrecision(c), FigureText(BurnInAccuracy(c), 6, "nan").c_str(),
                          FigureText(Eao(m, c), 6, "nan").c_str(), c.absent, AbsentRight(c));
            text += line;
        }
    }
    return text;
}

} // namespace votrack
