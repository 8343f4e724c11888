/*
 * Resolves folders written by WriteLayoutSequence and checks the title, the frames folder and the
 * truth that come back. The loop covers complete sequences; the checks after it reuse the folders
 * "o" and "g" it left on disk, so they depend on it and on their own order.
 */
#include "dataset/sequence_input.h"
#include "tests/dataset/layout_sequences.h"

#include <gtest/gtest.h>

#include <unistd.h>

namespace fs = std::filesystem;
using namespace votrack;
using votrack_test::LayoutSequence;

namespace {

TEST(SequenceInputTest, ASequenceFolderOfAnyLayoutBringsItsFramesAndTruth)
{
    const fs::path root = fs::temp_directory_path() / ("votrack-input-" + std::to_string(getpid()));
    fs::remove_all(root);
    const struct {
        LayoutSequence seq;
        const char *framesBelow; // the folder of frames, below the sequence's
    } cases[] = {
        {{Layout::Otb, "o", 4, 2, {}}, "img"},
        {{Layout::Got10k, "g", 4, 2, {2}}, ""},
        {{Layout::Lasot, "c/c-1", 4, 2, {1}}, "img"},
        {{Layout::Vot, "v", 4, 2, {3}}, "color"},
    };
    for (const auto &c : cases) {
        votrack_test::WriteLayoutSequence(root, c.seq);
        const fs::path dir = root / c.seq.name;
        // A path ending in a slash has an empty filename(), so the title must not be taken from it
        // directly.
        for (const std::string &given : {dir.string(), dir.string() + "/"}) {
            const SequenceInput input = ResolveSequenceInput(given, "");
            EXPECT_EQ(input.title, dir.filename().string()) << given;
            // Joining an empty path would append a separator and make the paths compare unequal,
            // hence the choice.
            EXPECT_EQ(fs::path(input.frames), (*c.framesBelow ? dir / c.framesBelow : dir)) << given;
            ASSERT_TRUE(input.hasTruth) << given;
            EXPECT_EQ(input.truth.AbsentFrames(), static_cast<int>(c.seq.absent.size())) << given;
        }
    }
    // Frames alone: an img/ folder, or a folder holding one, names its sequence.
    const SequenceInput img = ResolveSequenceInput((root / "o" / "img").string(), "");
    EXPECT_EQ(img.title, "o");
    EXPECT_TRUE(img.hasTruth == false);
    // With its truth file gone, "o" is no longer a full sequence but still holds img/.
    fs::remove(root / "o" / "groundtruth_rect.txt");
    const SequenceInput bare = ResolveSequenceInput((root / "o").string(), "");
    EXPECT_EQ(bare.frames, (root / "o" / "img").string());
    EXPECT_EQ(bare.title, "o");
    EXPECT_FALSE(bare.hasTruth);
    // --groundtruth over the sequence's own.
    votrack_test::WriteFile(root / "other.txt", "NaN,NaN,NaN,NaN\n1,1,5,5\n");
    const SequenceInput given = ResolveSequenceInput((root / "g").string(), (root / "other.txt").string());
    // The folder's own truth has four frames, so two proves the other file was used; its NaN line
    // makes frame 0 absent.
    ASSERT_EQ(given.truth.Frames(), 2u);
    EXPECT_FALSE(given.truth.Present(0));
    fs::remove_all(root);
}

} // namespace
