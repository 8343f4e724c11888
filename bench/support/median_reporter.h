// A console reporter that also keeps the per-iteration time of every run, so a
// benchmark program can print ratios between runs after the table: the median
// over repetitions (--benchmark_repetitions), or the one run.
#ifndef BENCH_SUPPORT_MEDIAN_REPORTER_H
#define BENCH_SUPPORT_MEDIAN_REPORTER_H

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <vector>

class MedianReporter : public benchmark::ConsoleReporter {
public:
    using Medians = std::map<std::string, double>; // run name -> time per iteration

    MedianReporter() : ConsoleReporter(isatty(fileno(stdout)) != 0 ? OO_Defaults : OO_Tabular) {}

    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &run : runs) {
            if (run.error_occurred) {
                continue;
            }
            // Single runs, or the median when only aggregates are reported.
            if (run.run_type == Run::RT_Iteration ||
                (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median")) {
                mRuns[run.run_name.str()].push_back(run.GetAdjustedRealTime());
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }

    Medians Times() const
    {
        Medians medians;
        for (const auto &entry : mRuns) {
            std::vector<double> times = entry.second;
            std::sort(times.begin(), times.end());
            medians[entry.first] = times[times.size() / 2];
        }
        return medians;
    }

private:
    std::map<std::string, std::vector<double>> mRuns;
};

// The body of a benchmark program's main: runs what the command line selects,
// then hands the times to `after`.
inline int RunBenchmarks(int argc, char **argv, const std::function<void(const MedianReporter::Medians &)> &after)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    after(reporter.Times());
    benchmark::Shutdown();
    return 0;
}

#endif // BENCH_SUPPORT_MEDIAN_REPORTER_H
