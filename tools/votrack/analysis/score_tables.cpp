#include "analysis/score_tables.h"

#include <algorithm>
#include <cstdio>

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
    return start.trackedAfterStart > 0 ? start.overlapSum / start.trackedAfterStart : 0.0;
}

double StartRate(const StartFigures &start)
{
    return 100.0 * start.failures / std::max(1, start.frames);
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
    std::string text = title + "\n";
    char line[256];
    if (reset && spreads) {
        std::snprintf(line, sizeof(line), "  %-*s %9s %6s %9s %13s %6s %10s %9s\n", width, "tracker", "accuracy", "sd",
                      "failures", "fail/100 fr", "sd", "median ms", "p99 ms");
    } else if (reset) {
        std::snprintf(line, sizeof(line), "  %-*s %9s %9s %13s %10s %9s\n", width, "tracker", "accuracy", "failures",
                      "fail/100 fr", "median ms", "p99 ms");
    } else if (spreads) {
        std::snprintf(line, sizeof(line), "  %-*s %7s %6s %7s %6s %8s %10s %9s\n", width, "tracker", "AUC", "sd",
                      "P@20", "sd", "tracked", "median ms", "p99 ms");
    } else {
        std::snprintf(line, sizeof(line), "  %-*s %7s %7s %8s %10s %9s\n", width, "tracker", "AUC", "P@20", "tracked",
                      "median ms", "p99 ms");
    }
    text += line;
    for (size_t t = 0; t < cells.size(); ++t) {
        const Cell &c = cells[t];
        const char *name = manifest.trackers[t].name.c_str();
        const double median = Percentile(c.timedMs, 50), p99 = Percentile(c.timedMs, 99);
        const double precision = c.precision[static_cast<size_t>(kPrecisionThreshold)];
        if (reset && spreads) {
            std::snprintf(line, sizeof(line), "  %-*s %9.3f %6.3f %9d %13.2f %6.2f %10.2f %9.2f\n", width, name,
                          Accuracy(c), StartSpread(c, StartAccuracy), c.failures, FailuresPer100(c),
                          StartSpread(c, StartRate), median, p99);
        } else if (reset) {
            std::snprintf(line, sizeof(line), "  %-*s %9.3f %9d %13.2f %10.2f %9.2f\n", width, name, Accuracy(c),
                          c.failures, FailuresPer100(c), median, p99);
        } else if (spreads) {
            std::snprintf(line, sizeof(line), "  %-*s %7.3f %6.3f %7.3f %6.3f %7.1f%% %10.2f %9.2f\n", width, name,
                          Auc(c.success), StartSpread(c, [](const StartFigures &f) { return Auc(f.success); }),
                          precision, StartSpread(c, StartPrecision), 100.0 * TrackedShare(c), median, p99);
        } else {
            std::snprintf(line, sizeof(line), "  %-*s %7.3f %7.3f %7.1f%% %10.2f %9.2f\n", width, name, Auc(c.success),
                          precision, 100.0 * TrackedShare(c), median, p99);
        }
        text += line;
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
               "accuracy: mean overlap over the frames tracked after a start, start and failure frames excluded.\n"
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
           "frames; OpenCV: every frame), pooled over sequences; the library gets NV21, OpenCV BGR.\n" +
           runs + "switches: " + manifest.switches + "\n" + manifest.notes;
}

std::string ScoresCsv(const Evaluation &evaluation)
{
    const Manifest &m = evaluation.manifest;
    std::string text = "tracker,sequence,frames,auc,precision20,tracked,accuracy,failures\n";
    char line[512];
    for (size_t t = 0; t < m.trackers.size(); ++t) {
        for (size_t s = 0; s < m.sequences.size(); ++s) {
            const Cell &c = evaluation.cells[t][s];
            std::snprintf(line, sizeof(line), "%s,%s,%d,%.6f,%.6f,%.6f,%.6f,%d\n", m.trackers[t].key.c_str(),
                          m.sequences[s].name.c_str(), c.frames, Auc(c.success),
                          c.precision[static_cast<size_t>(kPrecisionThreshold)], TrackedShare(c), Accuracy(c),
                          c.failures);
            text += line;
        }
    }
    return text;
}

} // namespace votrack
