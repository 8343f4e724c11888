/*
 * Writes sequences in the six benchmark layouts below a temporary root, runs FindSequences on it
 * and checks the names, frames, truth and error texts. The fixture hands each test an empty root;
 * a test fills it through WriteLayoutSequence and then searches it. The failure test spoils the
 * written files between those two steps and reads the resulting message through the fixture.
 * Expected boxes come from the same SquareX, step and absent set the writers use, so both sides
 * follow a change there.
 */
#include "common/error.h"
#include "dataset/sequence.h"
#include "tests/dataset/layout_sequences.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace votrack;
using votrack_test::LayoutSequence;

namespace {

// GoogleTest builds a new fixture for each test and runs TearDown even after a failed ASSERT, so
// files from one test don't reach the next.
class SequenceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process id keeps test processes running at the same time out of each other's
        // folders.
        mRoot = fs::temp_directory_path() / ("votrack-datasets-" + std::to_string(getpid()));
        fs::remove_all(mRoot);
        fs::create_directories(mRoot);
    }
    void TearDown() override { fs::remove_all(mRoot); }
    // Returns the text of the Error that `run` throws, or an empty string if it finishes normally.
    // Other exception types pass through and fail the test.
    std::string Message(const std::function<void()> &run)
    {
        try {
            run();
        } catch (const Error &e) {
            return e.what();
        }
        return "";
    }
    fs::path mRoot;
};

TEST_F(SequenceTest, EveryLayoutIsFoundByItsFilesAndNamedByItsPath)
{
    // Results are compared by position, so MixedSet must stay in the order the search returns,
    // which here is alphabetical by path. The fixed indices further down (1 for LaSOT, 4 for
    // UAV123, 5 for VOT) rely on it too.
    const std::vector<votrack_test::PlacedSequence> placed = votrack_test::MixedSet();
    for (const votrack_test::PlacedSequence &p : placed) {
        votrack_test::WriteLayoutSequence(mRoot / p.below, p.seq);
    }
    const std::vector<SequenceInfo> found = FindSequences(mRoot.string());
    // Must stop the test on a mismatch, because the loop indexes `found` by the positions of
    // `placed`.
    ASSERT_EQ(found.size(), placed.size());
    for (size_t i = 0; i < placed.size(); ++i) {
        const LayoutSequence &want = placed[i].seq;
        const SequenceInfo &got = found[i];
        SCOPED_TRACE(placed[i].name);
        EXPECT_EQ(got.name, placed[i].name);
        EXPECT_EQ(got.layout, want.layout);
        EXPECT_EQ(got.frames.size(), static_cast<size_t>(want.frames));
        ASSERT_EQ(got.truth.Frames(), static_cast<size_t>(want.frames));
        EXPECT_EQ(got.truth.AbsentFrames(), static_cast<int>(want.absent.size()));
        for (int f = 0; f < want.frames; ++f) {
            EXPECT_EQ(got.truth.Present(static_cast<size_t>(f)), want.absent.count(f) == 0) << f;
            // Boxes of absent frames are not compared: depending on the layout, the file holds
            // zeros, NaN or an ordinary box there.
            if (want.absent.count(f) == 0) {
                // Every layout's own origin is undone: the square's 0-based corner.
                EXPECT_DOUBLE_EQ(got.truth.boxes[static_cast<size_t>(f)].x, votrack_test::SquareX(f, want.step)) << f;
                EXPECT_DOUBLE_EQ(got.truth.boxes[static_cast<size_t>(f)].y, votrack_test::kSquareY) << f;
                EXPECT_DOUBLE_EQ(got.truth.boxes[static_cast<size_t>(f)].width, votrack_test::kSquareSize) << f;
            }
        }
        // Re-reading from the files a manifest keeps gives the same truth.
        const SequenceTruth again = ReadSequenceTruth(got.layout, got.dir, got.truthPath);
        EXPECT_EQ(again.absent, got.truth.absent);
    }
    EXPECT_EQ(found[1].description, "a textured square gliding right");
    EXPECT_EQ(found[5].attributes, (std::vector<std::string>{"occlusion"})); // camera_motion.tag is empty
    // UAV123 keeps frames and annotations in separate trees, yet the directory still ends in the
    // sequence's own name.
    EXPECT_TRUE(fs::path(found[4].dir).filename() == "square1");

    const std::string list = FormatSequenceList(found);
    // Spacing is part of the match. The got10k name has 29 characters and two spaces after it; the
    // uav name has 18 and gets 13, so both layout columns start at the same place. Changing the
    // names in MixedSet can shift these strings.
    EXPECT_NE(list.find("got10k/val/GOT-10k_Val_000001  GOT-10k          9 frames      2 absent\n"), std::string::npos)
        << list;
    EXPECT_NE(list.find("uav/UAV123/square1             UAV123          10 frames      3 absent\n"), std::string::npos)
        << list;
}

TEST_F(SequenceTest, ASequenceGivenItselfIsNamedAfterItsFolder)
{
    votrack_test::WriteLayoutSequence(mRoot, {Layout::Lasot, "cls/cls-3", 5, 2, {}});
    const std::vector<SequenceInfo> found = FindSequences((mRoot / "cls" / "cls-3").string());
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].name, "cls-3");
    // Names are relative to the folder searched: from cls/ that leaves cls-3, and from the root
    // cls/cls-3. The sequence folder itself would leave nothing, so its own name is used.
    EXPECT_EQ(FindSequences((mRoot / "cls").string())[0].name, "cls-3");
    EXPECT_EQ(FindSequences(mRoot.string())[0].name, "cls/cls-3");
}

TEST_F(SequenceTest, AListFileChoosesAndOrdersTheSequences)
{
    for (const char *name : {"b", "a", "c"}) {
        votrack_test::WriteLayoutSequence(mRoot, {Layout::Vot, name, 4, 2, {}});
    }
    // Writing the three folders appended b, a, c to this file, and WriteFile replaces that. The
    // blank line is skipped, and b stays on disk but is not returned because the list leaves it
    // out.
    votrack_test::WriteFile(mRoot / "list.txt", "c\n\na\n");
    const std::vector<SequenceInfo> found = FindSequences(mRoot.string());
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0].name, "c");
    EXPECT_EQ(found[1].name, "a");
}

TEST_F(SequenceTest, UnreadableInputNamesItsFile)
{
    // Each case writes a valid sequence, then `spoil` breaks it in one way, for example three
    // absence flags for four boxes, or a list whose second line names a folder that does not
    // exist.
    const struct {
        LayoutSequence seq;
        std::function<void(const fs::path &)> spoil;
        const char *expected; // after the root
    } cases[] = {
        {{Layout::Got10k, "s", 4, 2, {1}},
         [](const fs::path &r) { votrack_test::WriteFile(r / "s" / "absence.label", "0\n1\n0\n"); },
         "/s/absence.label: 3 values for the 4 boxes of"},
        {{Layout::Got10k, "s", 4, 2, {}},
         [](const fs::path &r) { votrack_test::WriteFile(r / "list.txt", "s\nt\n"); },
         "/list.txt:2: no sequence folder t"},
        {{Layout::Lasot, "c/c-1", 4, 2, {}},
         [](const fs::path &r) { votrack_test::WriteFile(r / "c/c-1/out_of_view.txt", "0,0,2,0\n"); },
         "/c/c-1/out_of_view.txt:1: expected 0 or 1 per frame, got '2'"},
        {{Layout::Uav123, "UAV123/bird1_2", 4, 2, {}},
         [](const fs::path &r) { fs::remove_all(r / "data_seq/UAV123/bird1_2"); },
         "/anno/UAV123/bird1_2.txt: no frames folder"},
        {{Layout::TrackingNet, "TRAIN_0/x", 4, 2, {}},
         [](const fs::path &r) { votrack_test::WriteFile(r / "TRAIN_0/anno/x.txt", "1,2,3,4\n1,2,3\n"); },
         "/TRAIN_0/anno/x.txt:2: expected four numbers"},
        {{Layout::Vot, "v", 4, 2, {}},
         [](const fs::path &r) { votrack_test::WriteFile(r / "v/occlusion.tag", "0\n1\n"); },
         "/v/occlusion.tag: 2 values for the 4 boxes"},
        {{Layout::Vot, "v", 4, 2, {}},
         [](const fs::path &r) { votrack_test::WriteFile(r / "v/sequence", "channels.color=rgb/%08d.jpg\n"); },
         "/v/sequence: its colour channel's folder"},
        {{Layout::Otb, "o", 4, 2, {}},
         [](const fs::path &r) { fs::remove_all(r / "o/img"); },
         "/o/img: no img/ folder"},
    };
    for (const auto &c : cases) {
        // Cases reuse names such as "s" and "v", and some layouts append to list.txt, so leftovers
        // from an earlier case would change what the next one finds.
        fs::remove_all(mRoot);
        votrack_test::WriteLayoutSequence(mRoot, c.seq);
        c.spoil(mRoot);
        const std::string message = Message([&] { FindSequences(mRoot.string()); });
        // The root is part of the expected text, so the full path must appear. If nothing is
        // thrown the message is empty and this fails as well.
        EXPECT_NE(message.find(mRoot.string() + c.expected), std::string::npos) << message;
    }
    fs::remove_all(mRoot);
    // Nested folders without any sequence files: the search comes up empty, and the error names
    // the root it was given rather than a subfolder.
    fs::create_directories(mRoot / "empty" / "deeper");
    EXPECT_EQ(Message([&] { FindSequences(mRoot.string()); }),
              mRoot.string() + ": holds no sequence of a known layout (OTB, GOT-10k, LaSOT, UAV123, TrackingNet, VOT)");
}

} // namespace
