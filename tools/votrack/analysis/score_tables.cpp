#include "analysis/score_tables.h"

#include "analysis/cell_figures.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>

namespace votrack {
namespace {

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
    return static_cast<double>(cell.tracked) / std::max(1, cell.frames);
}

// The spread over --starts of one figure of a start's runs.
template <typename Figure> double StartSpread(const Cell &cell, Figure figure)
{
    std::vector<double> values;
    for (const StartFigures &start : cell.starts) {
        values.push_back(figure(start));
    }
    return MeanAndSpread(values).sd;
}

double StartPrecision(const StartFigures &start)
{
    return start.precision.empty() ? 0.0 : start.precision[static_cast<size_t>(kPrecisionThreshold)];
}

double StartAccuracy(const StartFigures &start)
{
    return start.burnInAccuracy.Mean();
}

double StartRate(const StartFigures &start)
{
    return 100.0 * start.failures / std::max(1, start.frames);
}

struct TableColumn {
    std::string header;
    int width;
    std::function<std::string(const Cell &)> value;
};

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
    const std::string pad(text.size() < size ? size - text.size() : 0, ' ');
    return width < 0 ? "  " + text + pad : pad + text;
}

std::string AbsentLegend()
{
    return "Frames without the target (marked absent in the ground truth) count in no overlap or distance\n"
           "figure; absent ok: the share of them on which the tracker reported nothing.\n";
}

} // namespace

std::string SequenceTitle(const Manifest &manifest, size_t sequence)
{
    const ManifestSequence &seq = manifest.sequences[sequence];
    std::string title = seq.name + " (" + std::to_string(seq.frames) + " frames, " + std::to_string(seq.width) + "x" +
                        std::to_string(seq.height);
    if (manifest.protocol == Protocol::Tre || manifest.protocol == Protocol::Sre) {
        title +=
            ", " + std::to_string(seq.runs.size()) + (manifest.protocol == Protocol::Tre ? " TRE" : " SRE") + " runs";
    } else if (manifest.protocol == Protocol::Reset) {
        title += ", reset protocol";
    }
    if (manifest.starts > 1) {
        title += ", " + std::to_string(manifest.starts) + " starts";
    }
    return title + ")";
}

std::string FormatTrackerTable(const std::string &title, const Manifest &manifest, const std::vector<Cell> &cells)
{
    const int width = NameWidth(manifest);
    const bool reset = manifest.protocol == Protocol::Reset;
    // With several starts every mean is followed by its standard deviation over the starts.
    const bool spreads = manifest.starts > 1;
    std::vector<TableColumn> columns;
    const auto add = [&columns](const char *header, int columnWidth, std::function<std::string(const Cell &)> value) {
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
                return Fixed("%.3f", StartSpread(c, [](const StartFigures &f) { return Auc(f.success); }));
            });
        }
        add("P@20", 7,
            [](const Cell &c) { return Fixed("%.3f", c.precision[static_cast<size_t>(kPrecisionThreshold)]); });
        if (spreads) {
            add("sd", 6, [](const Cell &c) { return Fixed("%.3f", StartSpread(c, StartPrecision)); });
        }
        add("tracked", 8, [](const Cell &c) { return Fixed("%.1f%%", 100.0 * TrackedShare(c)); });
    }
    add("median ms", 10, [](const Cell &c) { return Fixed("%.2f", Percentile(c.timedMs, 50)); });
    add("p99 ms", 9, [](const Cell &c) { return Fixed("%.2f", Percentile(c.timedMs, 99)); });
    if (reset) {
        add("acc all", 8, [](const Cell &c) { return Fixed("%.3f", Accuracy(c)); });
        add("EAO", 7, [&manifest](const Cell &c) { return FigureText(Eao(manifest, c), 3, "n/a"); });
    } else {
        add("AO", 7, [](const Cell &c) { return Fixed("%.3f", c.overlaps.AverageOverlap()); });
        add("SR.50", 7, [](const Cell &c) { return Fixed("%.3f", c.overlaps.SuccessRate50()); });
        add("SR.75", 7, [](const Cell &c) { return Fixed("%.3f", c.overlaps.SuccessRate75()); });
        add("NPrec", 7, [](const Cell &c) { return Fixed("%.3f", NormPrecision(c)); });
    }
    if (AnyAbsent(cells)) {
        add("absent ok", 10, [](const Cell &c) { return Fixed("%.1f%%", 100.0 * AbsentRight(c)); });
    }

    std::string text = title + "\n" + Padded("tracker", -width);
    for (const TableColumn &column : columns) {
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
        std::snprintf(cell, sizeof(cell), " %*s", std::max(8, static_cast<int>(t.name.size())), t.name.c_str());
        text += cell;
    }
    text += "\n";
    for (const auto &group : groups) {
        std::snprintf(cell, sizeof(cell), "  %-10s %4zu", group.first.c_str(), group.second.size());
        text += cell;
        for (size_t t = 0; t < m.trackers.size(); ++t) {
            const Cell pooled = PoolCells(evaluation, t, group.second);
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
               "fail/100 fr: failures per 100 frames of the sequences. Times: one tracker call per frame after a\n"
               "start (failure frames included), pooled over sequences; the library gets NV21, OpenCV BGR.\n"
               "switches: " +
               manifest.switches + "\n" + manifest.notes;
    }
    std::string runs;
    if (manifest.protocol == Protocol::Tre) {
        runs = "TRE: every sequence run from 20 evenly spaced frames to its end, the runs' frames pooled.\n";
    } else if (manifest.protocol == Protocol::Sre) {
        runs = "SRE: every sequence run 12 times from a first box shifted by 10% (8 directions) or scaled by\n"
               "0.8, 0.9, 1.1, 1.2, the runs' frames pooled.\n";
    }
    return "\nAUC: area under the success plot (overlap thresholds 0, 0.05, ..., 1). P@20: share of frames whose\n"
           "centre error is at most 20 pixels. tracked: share of frames where the tracker itself reports the\n"
           "target (the library: touch tracking on that frame; a frame without it scores as lost). Times: one\n"
           "tracker call per frame, frames 2..N on which the tracker worked (the library: touch-tracked\n"
           "frames; OpenCV: every frame), pooled over sequences; the library gets NV21, OpenCV BGR.\n"
           "AO, SR.50, SR.75: GOT-10k's mean overlap and shares of frames with an overlap above 0.5 and 0.75,\n"
           "over the frames after each start, every frame weighing the same. NPrec: normalised precision\n"
           "(LaSOT, TrackingNet): area under the share of frames whose centre error, divided by the ground\n"
           "truth's width and height, is within 0, 0.01, ..., 0.5.\n" +
           AbsentLegend() + runs + "switches: " + manifest.switches + "\n" + manifest.notes;
}

std::string ScoresCsv(const Evaluation &evaluation)
{
    const Manifest &m = evaluation.manifest;
    std::string text = "tracker,sequence,frames,auc,precision20,tracked,accuracy,failures,"
                       "ao,sr50,sr75,norm_precision,accuracy_burnin,eao,absent,absent_right\n";
    char line[512];
    for (size_t t = 0; t < m.trackers.size(); ++t) {
        for (size_t s = 0; s < m.sequences.size(); ++s) {
            const Cell &c = evaluation.cells[t][s];
            // Figures a cell has none of (no frame past a burn-in) are not a number.
            std::snprintf(line, sizeof(line), "%s,%s,%d,%.6f,%.6f,%.6f,%.6f,%d,%.6f,%.6f,%.6f,%.6f,%s,%s,%d,%.6f\n",
                          m.trackers[t].key.c_str(), m.sequences[s].name.c_str(), c.frames, Auc(c.success),
                          c.precision[static_cast<size_t>(kPrecisionThreshold)], TrackedShare(c), Accuracy(c),
                          c.failures, c.overlaps.AverageOverlap(), c.overlaps.SuccessRate50(),
                          c.overlaps.SuccessRate75(), NormPrecision(c), FigureText(BurnInAccuracy(c), 6, "nan").c_str(),
                          FigureText(Eao(m, c), 6, "nan").c_str(), c.absent, AbsentRight(c));
            text += line;
        }
    }
    return text;
}

} // namespace votrack
