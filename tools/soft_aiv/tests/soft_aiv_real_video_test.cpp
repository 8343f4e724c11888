// The accelerated track equals the plain one on real video: the first frames
// of every development sequence, read in place.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "dataset/sequence.h"
#include "kcf/tracker/vo_tracker.h"
#include "media/frame_source.h"
#include "media/nv21.h"
#include "soft_aiv_context.h"

namespace {

namespace fs = std::filesystem;
using SoftAiv::SoftAivContext;
using Tracking::TrackerInput;
using Tracking::VoTracker;

// The first frame goes to Init, so at most 59 updates are compared.
constexpr int kFramesPerSequence = 60;

// The touch state's padding rule: smaller windows around larger targets.
float PaddingFor(const TKRect &box, int width, int height)
{
    const float side = static_cast<float>(std::max(box.width, box.height));
    const float frame = static_cast<float>(std::max(width, height));
    // Both limits are strict. In a 640 x 480 frame a longer side of 321 gives 1.6, 320 gives 2.0
    // and 100 gives 2.5.
    return side > 0.5F * frame ? 1.6F : (side > 0.3F * frame ? 2.0F : 2.5F);
}

TEST(SoftAivRealVideoTest, SameTrackAsThePlainTrackerOnEverySequence)
{
    const fs::path root = VOTRACKING_SEQUENCES_DIR;
    std::error_code ec;
    // The overload with an error code returns false instead of throwing, so a machine without the
    // videos skips the test.
    if (!fs::is_directory(root, ec)) {
        GTEST_SKIP() << "no development set at " << root.string();
    }
    std::vector<fs::path> sequences;
    for (const fs::directory_entry &entry : fs::directory_iterator(root)) {
        // Folders without a truth file are passed over, as there would be no box to start from.
        if (fs::is_regular_file(entry.path() / "groundtruth_rect.txt")) {
            sequences.push_back(entry.path());
        }
    }
    // Directory order is unspecified; sorting makes runs comparable and their first failure
    // repeatable.
    std::sort(sequences.begin(), sequences.end());
    if (sequences.empty()) {
        GTEST_SKIP() << "no sequence in " << root.string();
    }

    for (const fs::path &sequence : sequences) {
        SCOPED_TRACE(sequence.filename().string());
        votrack::FrameSource source((sequence / "img").string());
        // at(0) throws on an empty truth file, where operator[] would be undefined.
        const votrack::Box first = votrack::ReadSequenceTruth(votrack::Layout::Otb, sequence.string(),
                                                              (sequence / "groundtruth_rect.txt").string())
                                       .boxes.at(0);
        cv::Mat frame;
        int number = 0;
        ASSERT_TRUE(source.Next(frame, number));
        // NV21 holds one chroma pair for each 2 x 2 pixels, so both sides have to be even.
        cv::Mat even = votrack::EvenCrop(frame);
        std::vector<uint8_t> nv21;
        votrack::BgrToNv21(even, nv21);

        // Made anew for each sequence, because its blocks are sized for this frame size and its
        // failure count is read at the end.
        std::shared_ptr<SoftAivContext> aiv = SoftAivContext::Create(even.cols, even.rows);
        ASSERT_NE(aiv, nullptr);
        VoTracker plain;
        VoTracker accelerated;
        ASSERT_EQ(plain.Create(), 0);
        ASSERT_EQ(accelerated.Create(), 0);

        // The casts drop fractions, 10.7 becoming 10; both trackers start from the same
        // whole-pixel box.
        TKRect target{static_cast<int32_t>(first.x), static_cast<int32_t>(first.y), static_cast<int32_t>(first.width),
                      static_cast<int32_t>(first.height)};
        TrackerInput input;
        input.width = even.cols;
        input.height = even.rows;
        input.imageData = nv21.data();
        input.padding = PaddingFor(target, even.cols, even.rows);
        // Copied after the common fields are filled, so the two inputs differ only in the context
        // and its blocks.
        TrackerInput acceleratedInput = input;
        acceleratedInput.aivContext = aiv;
        aiv->CopyBuffersTo(acceleratedInput.aivBuffers);

        TKRect p = target;
        TKRect a = target;
        plain.Init(input, p);
        accelerated.InitAiv(acceleratedInput, a);
        // The limit is tested first, so no frame is read beyond it; a shorter video just ends the
        // loop.
        for (int t = 1; t < kFramesPerSequence && source.Next(frame, number); ++t) {
            votrack::BgrToNv21(votrack::EvenCrop(frame), nv21);
            // Refilling the vector may move its storage, so both inputs take the address again on
            // each frame.
            input.imageData = nv21.data();
            acceleratedInput.imageData = nv21.data();
            const float pc = plain.Update(input, p);
            const float ac = accelerated.UpdateAiv(acceleratedInput, a);
            // Stops at the first frame that differs, before later frames build on tracks that have
            // already parted.
            ASSERT_LE(std::abs(p.x - a.x), 1) << "frame " << number;
            ASSERT_LE(std::abs(p.y - a.y), 1) << "frame " << number;
            ASSERT_LE(std::abs(p.width - a.width), 1) << "frame " << number;
            ASSERT_LE(std::abs(p.height - a.height), 1) << "frame " << number;
            ASSERT_NEAR(pc, ac, 1e-3F) << "frame " << number;
        }
        // Matching boxes alone would not reveal a refused request, so the accelerator's own count
        // is checked too.
        EXPECT_EQ(aiv->Failures(), 0) << aiv->LastError();
    }
}

} // namespace
