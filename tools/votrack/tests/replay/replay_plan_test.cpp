// Every refusal of votrack replay before its run, in-process: the options
// resolved as the command resolves them, the plan made from the input's
// frame size, the output folder taken as the run takes it.
#include "cli/replay_args.h"
#include "common/error.h"
#include "common/staged_folder.h"
#include "media/frame_source.h"
#include "replay/replay_plan.h"

#include <gtest/gtest.h>
#include <opencv2/imgcodecs.hpp>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using namespace votrack;

namespace {

// Gives a test its own scratch folder and helpers that fill it with frame folders and text files.
class ReplayPlanTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The test's name is part of the path, so tests of this fixture do not share a folder.
        // Leftovers of an earlier run are removed before use.
        mDir = fs::temp_directory_path() /
               ("votrack-replay-plan-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(mDir);
        fs::create_directories(mDir);
    }
    void TearDown() override { fs::remove_all(mDir); }

    // Writes count equal grey images named 0001.png, 0002.png and so on, and returns their folder.
    // Size and count are what matter here, since the plan is made from them.
    fs::path Frames(const std::string &name, int count, cv::Size size)
    {
        const fs::path dir = mDir / name;
        fs::create_directories(dir);
        const cv::Mat frame(size, CV_8UC3, cv::Scalar(90, 90, 90));
        for (int i = 0; i < count; ++i) {
            char file[32];
            std::snprintf(file, sizeof(file), "%04d.png", i + 1);
            cv::imwrite((dir / file).string(), frame);
        }
        return dir;
    }
    // The name may contain a subfolder, as in "eval-out/results.txt", but that folder must exist
    // already: a file stream does not create it.
    fs::path Text(const std::string &name, const std::string &text)
    {
        std::ofstream(mDir / name) << text;
        return mDir / name;
    }

    fs::path mDir;
};

// What the command does before its first frame: 0 when it would run.
int CheckBeforeTheRun(const std::vector<std::string> &args, std::string &message)
{
    // The steps run in a fixed order: options, input, plan, then the output folder. Since the
    // folder is taken last, a refusal by an earlier step comes before anything is created there.
    // Misuse returns 2 and other errors return 1, with the reason in message.
    try {
        const std::optional<ReplayOptions> options = ReplayFromArgs(args, "");
        FrameSource source(options->input);
        PlanReplay(*options, source.Size(), source.CountHint());
        StagedFolder outputs(options->outDir, ReplayOutputNames(), OtherCommandsOutputNames());
        return 0;
    } catch (const UsageError &e) {
        message = e.what();
        return 2;
    } catch (const Error &e) {
        message = e.what();
        return 1;
    }
}

TEST_F(ReplayPlanTest, MisuseIsRefusedBeforeTheRun)
{
    // Four frames are few enough that "--first 4" leaves a single one, which is too short to
    // replay.
    const std::string frames = Frames("frames", 4, cv::Size(160, 120)).string();
    // At 800x600 these frames are wider than the 768 named in the expected message.
    const std::string large = Frames("large", 3, cv::Size(800, 600)).string();
    // One box per frame, all starting at 500,500, far beyond the 160x120 picture.
    const std::string farTruth =
        Text("far.txt", "500,500,20,20\n500,500,20,20\n500,500,20,20\n500,500,20,20\n").string();
    // Poses as the output of another command, which a replay must refuse to overwrite.
    fs::create_directories(mDir / "eval-out");
    const std::string eval = (mDir / "eval-out").string();
    Text("eval-out/results.txt", "a table\n");
    const std::string aFile = Text("a-file", "x").string();

    // The first touch box starts inside the frame but ends at 150 + 24 = 174, past the width of
    // 160; the second starts at -3. For "--out", the cases are a folder with foreign results, a
    // plain file, and a path below a plain file. The last row is accepted and gives a warning.
    const struct {
        std::vector<std::string> args;
        int exitCode;
        std::string line; // the message, or the warning on stderr, must hold this
    } cases[] = {
        {{large, "--saliency"}, 1, "768 x 768"},
        {{large, "--config", "aiTracking=1"}, 1, "the neural tracker (aiTracking=1)"},
        {{frames, "--touch", "1:150,100,24,24"}, 2, "not inside the 160x120 frame"},
        {{frames, "--touch", "1:-3,10,24,24"}, 2, "not inside"},
        {{frames, "--groundtruth", farTruth}, 1, "wholly outside"},
        {{frames, "--max-frames", "1"}, 2, "one frame"},
        {{frames, "--first", "4"}, 2, "one frame"},
        {{frames, "--touch", "gt"}, 2, "--groundtruth"},
        {{frames, "--scale", "fit", "--scale", "2"}, 2, "--scale fit"},
        {{frames, "--out", eval}, 1, "results.txt of another votrack command"},
        {{frames, "--out", aFile}, 1, "not a folder"},
        {{frames, "--out", aFile + "/sub"}, 1, "cannot create"},
        {{frames, "--detect-every", "3", "--no-video"}, 0, "warning: --detect-every has no effect"},
    };
    for (const auto &c : cases) {
        std::vector<std::string> args = c.args;
        // Cases without an output folder of their own get a common one inside the scratch folder,
        // so that nothing lands in the working directory.
        if (std::find(args.begin(), args.end(), "--out") == args.end()) {
            args.insert(args.end(), {"--out", (mDir / "out").string()});
        }
        std::string shown;
        for (const std::string &a : c.args) {
            shown += a + " ";
        }
        std::string message;
        ::testing::internal::CaptureStderr();
        const int code = CheckBeforeTheRun(args, message);
        const std::string err = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(code, c.exitCode) << shown << message;
        // An accepted case has no error message, so its warning is looked for in the captured
        // stderr instead.
        EXPECT_NE((c.exitCode == 0 ? err : message).find(c.line), std::string::npos) << shown << message << err;
        if (c.exitCode != 0) {
            // A refused replay must not leave an empty folder behind.
            EXPECT_FALSE(fs::exists(mDir / "out")) << shown << " left an output folder";
        }
        // Cleared after each case, or a folder left by an accepted one would make the check above
        // fail for a later refusal.
        fs::remove_all(mDir / "out");
    }
    // Refusing the foreign folder must also leave its content in place.
    EXPECT_TRUE(fs::exists(mDir / "eval-out" / "results.txt"));
}

} // namespace
