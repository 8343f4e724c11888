// Inputs the fuzz targets once failed on, and their seed corpora, replayed
// through the same harness in the ordinary suite: a fault found once stays
// found, and the harness keeps decoding the seeds without a fault.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "harness/control_file_harness.h"
#include "harness/frame_sequence_harness.h"
#include "harness/tracker_harness.h"
#include "support/test_dir.h"

namespace {

using Replay = std::string (*)(const uint8_t *, size_t, const std::string &);

// Gathers the files directly inside regressions/<target> and corpus/<target>, without descending
// into subfolders. A missing folder is skipped, so a target with no past failures needs no empty
// regressions folder.
std::vector<std::filesystem::path> InputsOf(const std::string &target)
{
    std::vector<std::filesystem::path> inputs;
    for (const char *kind : {"regressions", "corpus"}) {
        std::filesystem::path dir = std::filesystem::path(VOTRACKING_FUZZ_DIR) / kind / target;
        if (!std::filesystem::is_directory(dir)) {
            continue;
        }
        for (const auto &entry : std::filesystem::directory_iterator(dir)) {
            if (entry.is_regular_file()) {
                inputs.push_back(entry.path());
            }
        }
    }
    // Directory iteration has no specified order; sorting makes every run replay the inputs in the
    // same order.
    std::sort(inputs.begin(), inputs.end());
    return inputs;
}

void ReplayAll(const std::string &target, Replay replay)
{
    const std::vector<std::filesystem::path> inputs = InputsOf(target);
    // Without this check, a wrong folder or target name would leave the loop with nothing to
    // replay and the test would pass.
    ASSERT_FALSE(inputs.empty()) << "no saved inputs for " << target;
    std::filesystem::create_directories(CurrentTestDir());
    for (const std::filesystem::path &path : inputs) {
        SCOPED_TRACE(path.string());
        std::ifstream file(path, std::ios::binary);
        // The extra parentheses around the first iterator keep this from being parsed as a
        // function declaration.
        const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        // An empty string is the harness's success result; any other text shows up in the failure.
        // EXPECT lets the remaining inputs run after one fails.
        EXPECT_EQ(replay(bytes.data(), bytes.size(), CurrentTestDir()), "");
    }
}

TEST(FuzzRegressionsTest, ControlFileInputs)
{
    ReplayAll("control_file", &FuzzHarness::ReplayControlFile);
}

TEST(FuzzRegressionsTest, FrameSequenceInputs)
{
    ReplayAll("frame_sequence", &FuzzHarness::ReplayFrameSequence);
}

TEST(FuzzRegressionsTest, TrackerInputs)
{
    ReplayAll("tracker", &FuzzHarness::ReplayTrackerCalls);
}

} // namespace
