// Values the harnesses draw from a fuzz input: integers and floats that
// favour the edges (zero, signs, limits, NaN, infinities), frame sizes,
// boxes, labels, and the synthetic frames the trackers look at.
#ifndef FUZZ_HARNESS_FUZZ_VALUES_H
#define FUZZ_HARNESS_FUZZ_VALUES_H

#include <cstdint>
#include <memory>
#include <vector>

#include "harness/fuzz_reader.h"
#include "vo_tracking.h"

namespace FuzzHarness {

// Frames larger than this are not drawn: the cost of a step grows with the
// area. Sides reach past the neural trackers' limit of 768.
constexpr int kMaxFrameSide = 1024;
constexpr int kMaxFrameArea = 1024 * 768;

int32_t DrawInt(FuzzReader &r);
float DrawFloat(FuzzReader &r);
// A frame side: mostly 1 .. 720, sometimes up to kMaxFrameSide, zero or negative.
int32_t DrawSide(FuzzReader &r);
// Two sides whose area stays within kMaxFrameArea when both are positive.
void DrawSize(FuzzReader &r, int32_t &width, int32_t &height);
// Mostly boxes that overlap a frame of this size, sometimes any four numbers.
TKRect DrawRect(FuzzReader &r, int32_t frameWidth, int32_t frameHeight);
// Mostly a detector label 0 .. 31, sometimes any number.
int32_t DrawLabel(FuzzReader &r);

// A block-textured background with a finer textured square that moves a
// little every frame, so the trackers have something to follow.
struct Scene {
    uint32_t seed = 1;
    int32_t objectX = 40;
    int32_t objectY = 30;
    int32_t objectSide = 24;
    int32_t stepX = 2;
    int32_t stepY = 1;

    void Draw(FuzzReader &r);
    void Fill(std::vector<uint8_t> &bytes, int32_t width, int32_t height, uint32_t salt) const;
    void Move()
    {
        objectX += stepX;
        objectY += stepY;
    }
};

// A heap buffer of exactly the NV21 size of a frame, or a small stand-in for
// a size no buffer can have.
std::unique_ptr<std::vector<uint8_t>> MakeFrame(const Scene &scene, int32_t width, int32_t height, uint32_t salt);

} // namespace FuzzHarness

#endif // FUZZ_HARNESS_FUZZ_VALUES_H
