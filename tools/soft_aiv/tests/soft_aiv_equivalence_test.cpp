// The correlation filter gives the same track through the software
// accelerator as through its plain operations: same boxes and confidences on
// every frame of synthetic sequences that exercise the scale search, the
// border, the luma-only stream and mixed plain and accelerated frames.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <ostream>
#include <string>

#include "kcf/tracker/vo_tracker.h"
#include "soft_aiv_context.h"
#include "support/vo_tracker_test_frames.h"

namespace {

using SoftAiv::SoftAivContext;
using TrackerTestFrames::Background;
using TrackerTestFrames::Nv21Frame;
using TrackerTestFrames::Object;
using Tracking::TrackerInput;
using Tracking::VoTracker;

constexpr int32_t kWidth = 320;
constexpr int32_t kHeight = 240;
constexpr float kConfidenceTolerance = 1e-3F;
constexpr int32_t kPixelTolerance = 1;

enum class Mode {
    Update,         // Init, then Update on every frame
    Alternate,      // the accelerated tracker mixes plain and accelerated frames
    InitThenUpdate, // Init, then InitThenUpdate on every frame
};

struct SequenceCase {
    const char *name;
    int frames;
    float padding;
    int32_t streamType;
    Mode mode;
    std::function<Object(int)> object; // the object in frame t (t = 0 is the Init frame)
};

// The object's texture in luma and a colour of its own in chroma, so the RGB
// channels differ from one another.
Nv21Frame DrawScene(const Object &object)
{
    const Background background{5, 16, 110, 15};
    auto luma = [&](int x, int y) { return object.Covers(x, y) ? object.Luma(x, y) : background.Luma(x, y); };
    auto v = [&](int cx, int cy) {
        return static_cast<uint8_t>(object.Covers(2 * cx, 2 * cy) ? 128 + object.Luma(2 * cx, 2 * cy) / 3 : 120);
    };
    auto u = [&](int cx, int cy) {
        return static_cast<uint8_t>(object.Covers(2 * cx, 2 * cy) ? 200 - object.Luma(2 * cx, 2 * cy) / 4 : 135);
    };
    return Nv21Frame(kWidth, kHeight, luma, v, u);
}

TrackerInput PlainInput(Nv21Frame &frame, const SequenceCase &c)
{
    TrackerInput input = TrackerTestFrames::Input(frame, c.padding);
    input.streamType = c.streamType;
    return input;
}

TrackerInput AcceleratedInput(Nv21Frame &frame, const SequenceCase &c, const std::shared_ptr<SoftAivContext> &aiv)
{
    TrackerInput input = PlainInput(frame, c);
    input.aivContext = aiv;
    aiv->CopyBuffersTo(input.aivBuffers);
    return input;
}

Object Circling(int t, int32_t side, float textureScale = 1.0F)
{
    const double pi = std::acos(-1.0);
    return Object{TKRect{static_cast<int32_t>(std::lround(130 + 40 * std::sin(2 * pi * t / 60.0))),
                         static_cast<int32_t>(std::lround(95 + 25 * std::sin(2 * pi * t / 41.0))), side, side},
                  11, textureScale};
}

// The object grows (rate > 1) or shrinks about a fixed centre.
Object Scaling(int t, float rate)
{
    const float scale = std::pow(rate, static_cast<float>(t));
    const int32_t side = static_cast<int32_t>(std::lround(56.0F * scale));
    return Object{TKRect{160 - side / 2, 120 - side / 2, side, side}, 13, scale};
}

// The object shrinks to a third over `frames` / 2 frames and grows back, so
// the window's size is carried through many scale steps.
Object ThereAndBack(int t, int frames)
{
    const float half = 0.5F * static_cast<float>(frames);
    const float scale = std::pow(1.0F / 3.0F, 1.0F - std::fabs(static_cast<float>(t) - half) / half);
    const int32_t side = static_cast<int32_t>(std::lround(60.0F * scale));
    return Object{TKRect{160 - side / 2, 120 - side / 2, side, side}, 13, scale, 10};
}

void PrintTo(const SequenceCase &c, std::ostream *os)
{
    *os << c.name;
}

class SoftAivEquivalenceTest : public ::testing::TestWithParam<SequenceCase> {};

TEST_P(SoftAivEquivalenceTest, SameBoxesAndConfidencesAsThePlainTracker)
{
    const SequenceCase &c = GetParam();
    std::shared_ptr<SoftAivContext> aiv = SoftAivContext::Create(kWidth, kHeight);
    ASSERT_NE(aiv, nullptr);
    VoTracker plain;
    VoTracker accelerated;
    ASSERT_EQ(plain.Create(), 0);
    ASSERT_EQ(accelerated.Create(), 0);

    Object object = c.object(0);
    Nv21Frame first = DrawScene(object);
    TKRect plainBox = object.box;
    TKRect acceleratedBox = object.box;
    ASSERT_EQ(plain.Init(PlainInput(first, c), plainBox), 1.0F);
    // A mixed run starts plain, so its first accelerated frame builds the request list.
    const float initResult = c.mode == Mode::Alternate
                                 ? accelerated.Init(PlainInput(first, c), acceleratedBox)
                                 : accelerated.InitAiv(AcceleratedInput(first, c, aiv), acceleratedBox);
    ASSERT_EQ(initResult, 1.0F);

    float worstConfidence = 0.0F;
    int32_t worstPixels = 0;
    int tracked = 0;
    for (int t = 1; t <= c.frames; ++t) {
        object = c.object(t);
        Nv21Frame frame = DrawScene(object);
        TKRect p = {0, 0, 0, 0};
        TKRect a = {0, 0, 0, 0};
        float pc = 0.0F;
        float ac = 0.0F;
        if (c.mode == Mode::InitThenUpdate) {
            pc = plain.InitThenUpdate(PlainInput(frame, c), p);
            ac = accelerated.InitThenUpdateAiv(AcceleratedInput(frame, c, aiv), a);
        } else {
            pc = plain.Update(PlainInput(frame, c), p);
            const bool plainFrame = c.mode == Mode::Alternate && t % 2 == 0;
            ac = plainFrame ? accelerated.Update(PlainInput(frame, c), a)
                            : accelerated.UpdateAiv(AcceleratedInput(frame, c, aiv), a);
        }
        const int32_t pixels = std::max(
            {std::abs(p.x - a.x), std::abs(p.y - a.y), std::abs(p.width - a.width), std::abs(p.height - a.height)});
        worstPixels = std::max(worstPixels, pixels);
        worstConfidence = std::max(worstConfidence, std::fabs(pc - ac));
        tracked += pc > 0.12F ? 1 : 0;
        ASSERT_LE(pixels, kPixelTolerance)
            << "frame " << t << ": plain [" << p.x << ", " << p.y << ", " << p.width << ", " << p.height
            << "], accelerated [" << a.x << ", " << a.y << ", " << a.width << ", " << a.height << "]";
        ASSERT_NEAR(pc, ac, kConfidenceTolerance) << "frame " << t;
    }
    EXPECT_EQ(aiv->Failures(), 0) << aiv->LastError();
    // The object is followed, not lost: equal zeros would prove nothing.
    EXPECT_GT(tracked, c.frames / 2);
    RecordProperty("worstPixels", worstPixels);
    RecordProperty("worstConfidence", std::to_string(worstConfidence));
}

INSTANTIATE_TEST_SUITE_P(
    Sequences, SoftAivEquivalenceTest,
    ::testing::Values(
        SequenceCase{"CirclingColour", 60, 2.5F, 0, Mode::Update, [](int t) { return Circling(t, 40); }},
        SequenceCase{"CirclingLumaOnly", 60, 2.5F, 24, Mode::Update, [](int t) { return Circling(t, 40); }},
        SequenceCase{"SmallObjectPadding2", 40, 2.0F, 0, Mode::Update, [](int t) { return Circling(t, 24); }},
        SequenceCase{"Growing", 24, 2.5F, 0, Mode::Update, [](int t) { return Scaling(t, 1.03F); }},
        SequenceCase{"Shrinking", 24, 2.5F, 0, Mode::Update, [](int t) { return Scaling(t, 0.97F); }},
        SequenceCase{"ShrinksToAThirdAndBack", 120, 2.5F, 0, Mode::Update, [](int t) { return ThereAndBack(t, 120); }},
        SequenceCase{"LeavesLeftAcrossTheBorder", 30, 2.5F, 0, Mode::Update,
                     [](int t) {
                         return Object{TKRect{60 - 3 * t, 100, 40, 40}, 17};
                     }},
        SequenceCase{"PlainAndAcceleratedFramesAlternate", 40, 2.5F, 0, Mode::Alternate,
                     [](int t) { return Circling(t, 40); }},
        SequenceCase{"InitThenUpdateEveryFrame", 30, 2.5F, 0, Mode::InitThenUpdate,
                     [](int t) { return Circling(t, 40); }}),
    [](const ::testing::TestParamInfo<SequenceCase> &info) { return std::string(info.param.name); });

} // namespace
