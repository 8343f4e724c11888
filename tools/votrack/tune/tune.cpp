/*
 * Runs one evaluation per combination of swept values, scores each from the files it wrote, picks
 * one setting under a false-box limit and writes the results as a table, a CSV, a plot and, if a
 * setting qualifies, a control file. RunTune drives it: settings are expanded first, RunSetting
 * handles them one after another, and the choice is made once all are scored. Settings, results
 * and points share one index, which also gives the run folder its name, and an index equal to the
 * number of results means that none was chosen. Everything is written under a staged folder that
 * is committed last.
 */
#include "tune/tune.h"

#include "analysis/evaluation.h"
#include "analysis/two_sided_tables.h"
#include "common/error.h"
#include "common/staged_folder.h"
#include "eval/eval.h"
#include "host/host_session.h"
#include "report/report_html.h"
#include "report/two_sided_plot.h"

#include <cstdio>
#include <filesystem>

namespace fs = std::filesystem;

namespace votrack {
namespace {

// The top-level names RunTune puts into the stage; an output added there belongs in this list as
// well.
const std::vector<std::string> kOwnNames{"tune.txt", "tune.csv", "tune.png", kControlFileName, "runs"};
const std::vector<std::string> kForeignNames{"results.txt", "success.png", "precision.png", "frames.csv"};

// The scores of one setting. The sequence and frame counts come from the same folders for every
// setting, which is why Table reads them from the first result alone.
struct SettingResult {
    Setting setting;
    TwoSidedFigures figures;
    Spread auc;
    int sequences = 0;
    int frames = 0;
};

// Numbers from one and pads to two digits: index 0 gives "01", index 99 gives "100". Folder,
// table, CSV and plot all use this name, so a row can be traced to its run.
std::string RunName(size_t index)
{
    char name[32];
    std::snprintf(name, sizeof(name), "%02zu", index + 1);
    return name;
}

// Works on a copy, so one setting's values never leak into the next; the swept values are applied
// after the base switches.
Switches SwitchesOf(const Switches &base, const Setting &setting)
{
    Switches switches = base;
    for (const auto &entry : setting) {
        switches.Set(entry.first, entry.second);
    }
    return switches;
}

// One setting through the evaluation's runner, scored from its files.
SettingResult RunSetting(const TuneOptions &options, const Setting &setting, const std::string &dir)
{
    EvalOptions eval;
    eval.folders = options.folders;
    eval.outDir = dir;
    // The only tracker in the run, hence the tracker index 0 given to PoolCells below.
    eval.trackers = {"ours"};
    eval.switches = SwitchesOf(options.base, setting);
    eval.maxFrames = options.maxFrames;
    eval.progress = options.progress;
    eval.deviceDir = options.deviceDir;
    eval.jobs = options.jobs;
    eval.starts = options.starts;
    eval.writeReport = false;
    eval.commandLine = options.commandLine;
    // Must finish before LoadEvaluation, which reads the scores back from the files in dir.
    RunEval(eval);
    const Evaluation evaluation = LoadEvaluation({dir});
    std::vector<size_t> all;
    SettingResult result;
    for (size_t s = 0; s < evaluation.manifest.sequences.size(); ++s) {
        all.push_back(s);
        result.frames += evaluation.manifest.sequences[s].frames;
    }
    result.sequences = static_cast<int>(all.size());
    const Cell pooled = PoolCells(evaluation, 0, all);
    result.setting = setting;
    result.figures = FiguresOf(pooled);
    std::vector<double> aucs;
    // One AUC per start, so the spread describes how much the starts differ, not the sequences.
    for (const StartFigures &start : pooled.starts) {
        aucs.push_back(Auc(start.success));
    }
    result.auc = MeanAndSpread(aucs);
    return result;
}

// Needs at least one result, since the heading and the key columns come from the first.
// SweepSettings ensures this: even without keys it returns one empty setting.
std::string Table(const TuneOptions &options, const std::vector<SettingResult> &results, size_t chosen)
{
    const bool spread = options.starts > 1;
    std::string text = "tune: " + std::to_string(results.size()) + " settings on " +
                       std::to_string(results.front().sequences) + " sequences (" +
                       std::to_string(results.front().frames) + " frames), " + std::to_string(options.starts) +
                       (options.starts > 1 ? " starts" : " start") + "; base: " + options.base.Describe() + "\n";
    char cell[96];
    std::snprintf(cell, sizeof(cell), "  %-7s", "setting");
    text += cell;
    for (const auto &entry : results.front().setting) {
        // Header and rows compute the same width from the key name, at least 6, so the columns
        // line up: "multiScale" takes 10.
        std::snprintf(cell, sizeof(cell), " %*s", std::max(6, static_cast<int>(entry.first.size())),
                      entry.first.c_str());
        text += cell;
    }
    const int shareWidth = spread ? 16 : 10;
    std::snprintf(cell, sizeof(cell), " %*s %*s %*s  %s\n", shareWidth, "on target", shareWidth, "false box",
                  spread ? 14 : 6, "AUC", "stops (on target)");
    text += cell;
    for (size_t i = 0; i < results.size(); ++i) {
        const SettingResult &r = results[i];
        std::snprintf(cell, sizeof(cell), "%s %-7s", i == chosen ? "*" : " ", RunName(i).c_str());
        text += cell;
        for (const auto &entry : r.setting) {
            std::snprintf(cell, sizeof(cell), " %*d", std::max(6, static_cast<int>(entry.first.size())), entry.second);
            text += cell;
        }
        char auc[48];
        if (spread) {
            std::snprintf(auc, sizeof(auc), "%.3f \u00b1 %.3f", r.auc.mean, r.auc.sd);
        } else {
            std::snprintf(auc, sizeof(auc), "%.3f", r.auc.mean);
        }
        // printf pads by bytes, while "±" takes two bytes in UTF-8 but one column on screen.
        // "0.612 ± 0.010" is 13 columns in 14 bytes; a width of 15 adds one space and fills the 14
        // columns of the header.
        const int bump = spread ? 1 : 0; // the two bytes of the "±"
        std::snprintf(cell, sizeof(cell), " %*s %*s %*s  %d (%d)\n", shareWidth + bump,
                      ShareText(r.figures.onTarget, spread).c_str(), shareWidth + bump,
                      ShareText(r.figures.falseBox, spread).c_str(), (spread ? 14 : 6) + bump, auc, r.figures.stops,
                      r.figures.stopsOnTarget);
        text += cell;
    }
    char limit[160];
    if (chosen < results.size()) {
        std::snprintf(limit, sizeof(limit), "the most on target with a false box of at most %.1f%%",
                      100.0 * options.maxFalseBox);
        text += "chosen (*): setting " + RunName(chosen) + ", " + SettingText(results[chosen].setting) + ": " + limit +
                " (ties by AUC)\n";
    } else {
        std::snprintf(limit, sizeof(limit),
                      "no setting keeps the false box at or under %.1f%%; no control file written",
                      100.0 * options.maxFalseBox);
        text += std::string(limit) + "\n";
    }
    return text;
}

// Shares stay fractions here, where the table shows percentages. Rows match the header because
// SweepSettings adds the keys to every setting in the same order. With no choice the last column
// is 0 throughout.
std::string Csv(const std::vector<SettingResult> &results, size_t chosen)
{
    std::string text = "setting";
    for (const auto &entry : results.front().setting) {
        text += "," + entry.first;
    }
    text += ",onTarget,onTargetSd,falseBox,falseBoxSd,auc,aucSd,stops,stopsOnTarget,chosen\n";
    char line[256];
    for (size_t i = 0; i < results.size(); ++i) {
        const SettingResult &r = results[i];
        text += RunName(i);
        for (const auto &entry : r.setting) {
            text += "," + std::to_string(entry.second);
        }
        std::snprintf(line, sizeof(line), ",%.6f,%.6f,%.6f,%.6f,%.6f,%.6f,%d,%d,%d\n", r.figures.onTarget.mean,
                      r.figures.onTarget.sd, r.figures.falseBox.mean, r.figures.falseBox.sd, r.auc.mean, r.auc.sd,
                      r.figures.stops, r.figures.stopsOnTarget, i == chosen ? 1 : 0);
        text += line;
    }
    return text;
}

// The control file of the setting, saying where it came from in place of
// the note of a file votrack rewrites on every run.
std::string ChosenControlFile(const TuneOptions &options, const SettingResult &chosen)
{
    std::string text = SwitchesOf(options.base, chosen.setting).ControlFileText();
    const size_t open = text.find("<!--"), close = text.find("-->");
    // Only the first comment is replaced; a text without one is returned unchanged.
    if (open != std::string::npos && close != std::string::npos && close > open) {
        char note[256];
        std::snprintf(
            note, sizeof(note),
            "<!-- Chosen by votrack tune: %s; on target %.1f%%, false box %.1f%%, AUC %.3f on %d sequences. -->",
            SettingText(chosen.setting).c_str(), 100.0 * chosen.figures.onTarget.mean,
            100.0 * chosen.figures.falseBox.mean, chosen.auc.mean, chosen.sequences);
        // The 3 takes in the closing "-->" itself: with open at 10 and close at 50, 43 characters
        // are replaced.
        text.replace(open, close + 3 - open, note);
    }
    return text;
}

} // namespace

void RunTune(const TuneOptions &options)
{
    // Expanded before the stage is created, so a key swept twice or too many combinations throws
    // before any output is begun.
    const std::vector<Setting> settings = SweepSettings(options.sweeps);
    StagedFolder stage(options.outDir, kOwnNames, kForeignNames);
    std::vector<SettingResult> results;
    // Filled in step with results, so the index from ChooseSetting is valid for both.
    std::vector<TunePoint> points;
    for (size_t i = 0; i < settings.size(); ++i) {
        const std::string dir = (fs::path(stage.Path()) / "runs" / RunName(i)).string();
        results.push_back(RunSetting(options, settings[i], dir));
        const SettingResult &r = results.back();
        points.push_back(TunePoint{r.figures.onTarget.mean, r.figures.falseBox.mean, r.auc.mean});
        if (options.progress) {
            std::fprintf(stderr, "tune: setting %zu/%zu %s: on target %.1f%%, false box %.1f%%, AUC %.3f\n", i + 1,
                         settings.size(), SettingText(settings[i]).c_str(), 100.0 * r.figures.onTarget.mean,
                         100.0 * r.figures.falseBox.mean, r.auc.mean);
        }
    }
    const size_t chosen = ChooseSetting(points, options.maxFalseBox);
    const std::string table = Table(options, results, chosen);
    stage.WriteFile("tune.txt", table);
    stage.WriteFile("tune.csv", Csv(results, chosen));
    std::vector<TwoSidedPoint> plotted;
    for (size_t i = 0; i < results.size(); ++i) {
        plotted.push_back(TwoSidedPoint{RunName(i) + " " + SettingText(results[i].setting), cv::Scalar(),
                                        points[i].falseBox, points[i].onTarget});
    }
    stage.WriteFile("tune.png", EncodePng(SweepPlot("votrack tune: on target against false box, a point per setting",
                                                    plotted, chosen, options.maxFalseBox),
                                          "tune.png"));
    // Without a qualifying setting the table, CSV and plot are still written, but no control file.
    if (chosen < results.size()) {
        stage.WriteFile(kControlFileName, ChosenControlFile(options, results[chosen]));
    }
    // Comes after the last write, so an exception from any run or write leaves the stage
    // uncommitted. The table goes to stdout only afterwards; progress and the warning go to
    // stderr.
    stage.Commit();
    std::fputs(table.c_str(), stdout);
    // The temporary string behind the last c_str() lives until the end of this full expression, so
    // printf can still read it.
    std::printf("wrote %s, %s, %s%s and runs/ (an evaluation folder per setting)\n", stage.Final("tune.txt").c_str(),
                stage.Final("tune.csv").c_str(), stage.Final("tune.png").c_str(),
                chosen < results.size() ? (", " + stage.Final(kControlFileName)).c_str() : "");
    // Finding no setting is a warning, not an error: the function returns normally.
    if (chosen == results.size()) {
        std::fprintf(stderr, "votrack: warning: no setting kept the false box at or under %.1f%%\n",
                     100.0 * options.maxFalseBox);
    }
}

} // namespace votrack
