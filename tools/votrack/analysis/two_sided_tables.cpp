/*
 * Builds the on-target and false-box table and the list of tracking stops from an evaluation.
 * TwoSidedRows pools the cells of each scope and FiguresOf reduces each pooled cell to shares and
 * counts; FormatTwoSidedTable only lays those rows out, then pools once more for the stops by
 * rule. StopsCsv takes another path: AllStops measures every run again from its records. Nothing
 * is kept between calls.
 */
#include "analysis/two_sided_tables.h"

#include <algorithm>
#include <cstdio>

namespace votrack {
namespace {

// Lists every index so that the overall scope goes through PoolCells just as a group of sequences
// does.
std::vector<size_t> AllSequences(const Manifest &manifest)
{
    std::vector<size_t> all;
    for (size_t s = 0; s < manifest.sequences.size(); ++s) {
        all.push_back(s);
    }
    return all;
}

// "late-confidence 33 (30 on target), confidence 5 (2 on target)", rules by count.
std::string StopsByRule(const TwoSided &measure)
{
    std::map<std::string, std::pair<int, int>> rules;
    for (const TrackingStop &stop : measure.stops) {
        // A rule seen for the first time starts at 0 and 0. The first number counts its stops, the
        // second those still on target.
        ++rules[stop.rule].first;
        rules[stop.rule].second += stop.onTarget ? 1 : 0;
    }
    std::vector<std::pair<std::string, std::pair<int, int>>> sorted(rules.begin(), rules.end());
    // The map hands the rules over by name and the stable sort keeps that order among equal
    // counts, so the same stops always give the same text.
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const auto &a, const auto &b) { return a.second.first > b.second.first; });
    std::string text;
    for (const auto &rule : sorted) {
        text += (text.empty() ? "" : ", ") + rule.first + " " + std::to_string(rule.second.first) + " (" +
                std::to_string(rule.second.second) + " on target)";
    }
    return text.empty() ? "none" : text;
}

} // namespace

// With starts, the shares are worked out per start and then averaged: 0.8 and 0.9 give a mean of
// 0.85, whatever number of frames each start had. Without starts the shares come from the cell's
// pooled counts, with a spread of 0. The stops are counted over the whole cell either way, so they
// are totals and not means over the starts.
TwoSidedFigures FiguresOf(const Cell &cell)
{
    std::vector<double> onTarget, falseBox;
    for (const StartFigures &start : cell.starts) {
        onTarget.push_back(start.twoSided.OnTargetShare());
        falseBox.push_back(start.twoSided.FalseBoxShare());
    }
    TwoSidedFigures figures;
    figures.onTarget = onTarget.empty() ? Spread{cell.twoSided.OnTargetShare(), 0.0} : MeanAndSpread(onTarget);
    figures.falseBox = falseBox.empty() ? Spread{cell.twoSided.FalseBoxShare(), 0.0} : MeanAndSpread(falseBox);
    figures.stops = static_cast<int>(cell.twoSided.stops.size());
    figures.stopsOnTarget = cell.twoSided.StopsOnTarget();
    return figures;
}

// The first record found answers for the tracker, which takes all its records to be of one kind.
// Runs without records are passed over, and a tracker that has none at all reports no stops.
bool ReportsStops(const Evaluation &evaluation, size_t tracker)
{
    for (const Cell &cell : evaluation.cells[tracker]) {
        for (const RunResult &run : cell.runs) {
            if (!run.records.empty()) {
                return run.records.front().library;
            }
        }
    }
    return false;
}

std::vector<TwoSidedRow> TwoSidedRows(const Evaluation &evaluation,
                                      const std::map<std::string, std::vector<size_t>> &groups)
{
    const Manifest &m = evaluation.manifest;
    std::vector<std::pair<std::string, std::vector<size_t>>> scopes{{"overall", AllSequences(m)}};
    for (const auto &group : groups) {
        // The prefix keeps an attribute apart from a sequence of the same name.
        scopes.emplace_back("attr " + group.first, group.second);
    }
    for (size_t s = 0; s < m.sequences.size(); ++s) {
        scopes.emplace_back(m.sequences[s].name, std::vector<size_t>{s});
    }
    std::vector<TwoSidedRow> rows;
    for (const auto &scope : scopes) {
        // The rows of one scope follow each other, one per tracker; FormatTwoSidedTable relies on
        // that when it prints a scope only once.
        for (size_t t = 0; t < m.trackers.size(); ++t) {
            rows.push_back(TwoSidedRow{scope.first, t, FiguresOf(PoolCells(evaluation, t, scope.second))});
        }
    }
    return rows;
}

// Turns shares of 0..1 into per cent: a mean of 0.853 with an sd of 0.021 reads "85.3% ± 2.1", or
// "85.3%" without the spread.
std::string ShareText(const Spread &share, bool spread)
{
    char text[64];
    if (spread) {
        std::snprintf(text, sizeof(text), "%.1f%% \u00b1 %.1f", 100.0 * share.mean, 100.0 * share.sd);
    } else {
        std::snprintf(text, sizeof(text), "%.1f%%", 100.0 * share.mean);
    }
    return text;
}

std::string FormatTwoSidedTable(const Evaluation &evaluation, const std::vector<TwoSidedRow> &rows)
{
    const Manifest &m = evaluation.manifest;
    const bool spread = m.starts > 1;
    // Smallest widths; a longer scope or tracker name widens its column for the whole table.
    int scopeWidth = 12, nameWidth = 16;
    for (const TwoSidedRow &row : rows) {
        scopeWidth = std::max(scopeWidth, static_cast<int>(row.scope.size()));
    }
    for (const ManifestTracker &t : m.trackers) {
        nameWidth = std::max(nameWidth, static_cast<int>(t.name.size()));
    }
    // The "±" takes two bytes for one column.
    const int shareWidth = spread ? 16 : 10;
    std::string text = "\non target, false box and stops (frames pooled" +
                       std::string(spread ? "; mean over the starts \u00b1 their sd" : "") + ")\n";
    char line[256];
    std::snprintf(line, sizeof(line), "  %-*s %-*s %*s %*s  %s\n", scopeWidth, "scope", nameWidth, "tracker",
                  shareWidth, "on target", shareWidth, "false box", "stops (on target)");
    text += line;
    std::string previous;
    for (const TwoSidedRow &row : rows) {
        const TwoSidedFigures &f = row.figures;
        const bool stops = ReportsStops(evaluation, row.tracker);
        const std::string onTarget = ShareText(f.onTarget, spread), falseBox = ShareText(f.falseBox, spread);
        // A dash marks a tracker that reports no stops, so that "0 (0)" is left to mean one that
        // could have stopped and did not.
        const std::string stopText =
            stops ? std::to_string(f.stops) + " (" + std::to_string(f.stopsOnTarget) + ")" : std::string("-");
        // printf pads by bytes, so with a spread the shares get a field of 17 bytes to fill 16
        // columns, while the plain header above needs only 16. A scope equal to the one before is
        // left blank.
        std::snprintf(line, sizeof(line), "  %-*s %-*s %*s %*s  %s\n", scopeWidth,
                      row.scope == previous ? "" : row.scope.c_str(), nameWidth, m.trackers[row.tracker].name.c_str(),
                      shareWidth + (spread ? 1 : 0), onTarget.c_str(), shareWidth + (spread ? 1 : 0), falseBox.c_str(),
                      stopText.c_str());
        text += line;
        previous = row.scope;
    }
    text += "on target: frames whose reported box overlaps the ground truth by IoU >= 0.5, over the frames with\n"
            "a target. false box: frames reported as tracked whose box does not touch the truth (IoU 0, or no\n"
            "target), over the reported frames. A frame is reported when the tracker itself says it tracks (the\n"
            "library: a frame in a mode it is scored in; an OpenCV tracker that reports the target lost keeps\n"
            "its box for AUC but reports nothing here). stops: the library's ends of tracking by one of its\n"
            "rules over every run, in brackets those whose last reported box overlapped the truth by IoU >= 0.5\n"
            "(every stop in stops.csv).\n";
    // One more line for each tracker that reports stops, over all sequences, which ends in "none"
    // if no rule fired.
    for (size_t t = 0; t < m.trackers.size(); ++t) {
        if (ReportsStops(evaluation, t)) {
            text += "stops of " + m.trackers[t].name +
                    " by rule: " + StopsByRule(PoolCells(evaluation, t, AllSequences(m)).twoSided) + "\n";
        }
    }
    return text;
}

std::vector<RunStop> AllStops(const Evaluation &evaluation)
{
    std::vector<RunStop> stops;
    for (size_t t = 0; t < evaluation.cells.size(); ++t) {
        for (size_t s = 0; s < evaluation.cells[t].size(); ++s) {
            for (const RunResult &run : evaluation.cells[t][s].runs) {
                // Measured again run by run because a stop does not carry the name of its run,
                // which is lost once cells are pooled. The truth is looked up by sequence alone,
                // as all trackers are held against the same one.
                for (const TrackingStop &stop :
                     MeasureTwoSided(TwoSidedFramesOf(run.records, evaluation.truths[s])).stops) {
                    stops.push_back(RunStop{t, s, run.name, stop});
                }
            }
        }
    }
    return stops;
}

// One line per stop, ordered by tracker, then sequence, then run, and within a run by the order of
// its frames.
std::string StopsCsv(const Evaluation &evaluation)
{
    const Manifest &m = evaluation.manifest;
    std::string text = "tracker,sequence,run,frame,rule,iou,onTarget\n";
    char line[512];
    for (const RunStop &s : AllStops(evaluation)) {
        // onTarget is written from the flag set on the unrounded overlap, so 0.49996 appears as
        // 0.5000 beside a 0.
        std::snprintf(line, sizeof(line), "%s,%s,%s,%d,%s,%.4f,%d\n", m.trackers[s.tracker].key.c_str(),
                      m.sequences[s.sequence].name.c_str(), s.run.c_str(), s.stop.frame, s.stop.rule.c_str(),
                      s.stop.iou, s.stop.onTarget ? 1 : 0);
        text += line;
    }
    return text;
}

} // namespace votrack
