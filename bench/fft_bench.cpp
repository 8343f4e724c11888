// FFTApply2d against FFTW's single-precision 2-D complex transform on the
// same grids, out of place, both sizes and both directions. After the runs a
// summary gives the ratio of our time to FFTW's (below 1 means faster), each
// side taken as its best repetition (--benchmark_repetitions=N) so that
// interference from other work on the machine counts against neither.
#include <benchmark/benchmark.h>

#include <fftw3.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "kcf/fft/fft.h"
#include "kcf/fft/fft_forms.h"

namespace {

struct Config {
    int size;
    int direction;
    const char *label;
};

const Config kConfigs[] = {
    {24, -1, "24x24/forward"},
    {24, 1, "24x24/inverse"},
    {16, -1, "16x16/forward"},
    {16, 1, "16x16/inverse"},
};

// One grid pair per configuration in FFTW's aligned storage, shared by both
// sides so they see the same numbers at the same addresses.
struct Buffers {
    fftwf_complex *in = nullptr;
    fftwf_complex *out = nullptr;
    fftwf_plan plan = nullptr;
};

void FillRandom(fftwf_complex *grid, int cells)
{
    std::mt19937 rng(1234);
    std::uniform_real_distribution<float> dist(-1.0f, 1.0f);
    for (int i = 0; i < cells; ++i) {
        grid[i][0] = dist(rng);
        grid[i][1] = dist(rng);
    }
}

Buffers MakeBuffers(const Config &c)
{
    const int cells = c.size * c.size;
    Buffers b;
    b.in = fftwf_alloc_complex(cells);
    b.out = fftwf_alloc_complex(cells);
    // FFTW_MEASURE overwrites both arrays while planning: fill afterwards.
    b.plan =
        fftwf_plan_dft_2d(c.size, c.size, b.in, b.out, c.direction == -1 ? FFTW_FORWARD : FFTW_BACKWARD, FFTW_MEASURE);
    FillRandom(b.in, cells);
    return b;
}

void RunOurs(benchmark::State &state, Buffers b, Config c)
{
    float *in = reinterpret_cast<float *>(b.in);
    float *out = reinterpret_cast<float *>(b.out);
    for (auto _ : state) {
        if (c.direction == 1) {
            Tracking::FFTApply2d(in + 1, in, out + 1, out, c.size, c.direction);
        } else {
            Tracking::FFTApply2d(in, in + 1, out, out + 1, c.size, c.direction);
        }
        benchmark::DoNotOptimize(out);
        benchmark::ClobberMemory();
    }
    state.SetLabel(Tracking::FftVectorForm());
}

void RunFftw(benchmark::State &state, Buffers b, Config)
{
    for (auto _ : state) {
        fftwf_execute(b.plan);
        benchmark::DoNotOptimize(b.out);
        benchmark::ClobberMemory();
    }
}

// Console output as usual, plus the per-run times kept for the summary.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    // Colour codes only for a terminal: a file or a pipe gets plain text.
    RatioReporter() : ConsoleReporter(isatty(fileno(stdout)) != 0 ? OO_Defaults : OO_Tabular) {}
    void ReportRuns(const std::vector<Run> &runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run &run : runs) {
            if (run.error_occurred) {
                continue;
            }
            // With --benchmark_report_aggregates_only only the aggregates
            // arrive; the mean then stands for the repetitions.
            if (run.run_type == Run::RT_Iteration) {
                mTimes[run.run_name.function_name].push_back(run.GetAdjustedRealTime());
            } else if (run.aggregate_name == "mean") {
                mMeans[run.run_name.function_name] = run.GetAdjustedRealTime();
            }
        }
    }

    void PrintSummary() const
    {
        std::printf("\n%-16s %8s %12s %12s %8s\n", "transform", "form", "ours (ns)", "FFTW (ns)", "ratio");
        for (const Config &c : kConfigs) {
            const double ours = Best("FFTApply2d/" + std::string(c.label));
            const double fftw = Best("FFTW3f/" + std::string(c.label));
            if (ours > 0 && fftw > 0) {
                std::printf("%-16s %8s %12.1f %12.1f %8.2f\n", c.label, Tracking::FftVectorForm(), ours, fftw,
                            ours / fftw);
            }
        }
    }

private:
    double Best(const std::string &name) const
    {
        const auto it = mTimes.find(name);
        if (it != mTimes.end() && !it->second.empty()) {
            return *std::min_element(it->second.begin(), it->second.end());
        }
        const auto mean = mMeans.find(name);
        return mean == mMeans.end() ? 0 : mean->second;
    }

    std::map<std::string, std::vector<double>> mTimes;
    std::map<std::string, double> mMeans;
};

} // namespace

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    std::vector<Buffers> buffers;
    for (const Config &c : kConfigs) {
        const Buffers b = MakeBuffers(c);
        buffers.push_back(b);
        // Interleaved so both sides of a pair run close together in time.
        benchmark::RegisterBenchmark(("FFTApply2d/" + std::string(c.label)).c_str(), RunOurs, b, c);
        benchmark::RegisterBenchmark(("FFTW3f/" + std::string(c.label)).c_str(), RunFftw, b, c);
    }
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintSummary();
    for (const Buffers &b : buffers) {
        fftwf_destroy_plan(b.plan);
        fftwf_free(b.in);
        fftwf_free(b.out);
    }
    benchmark::Shutdown();
    return 0;
}
