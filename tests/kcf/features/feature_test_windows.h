// The windows and the frame pattern the feature tests crop: every border
// case of the crop geometry, on even and odd frame sizes.
#ifndef TESTS_KCF_FEATURE_TEST_WINDOWS_H
#define TESTS_KCF_FEATURE_TEST_WINDOWS_H

#include <cstdint>

#include "support/nv21_frame.h"
#include "tracker/tracker_common.h"

namespace Tracking {

// Every luma and chroma byte differs from its neighbours, and none is dark,
// so a sample that was read is never black.
inline TestSupport::Nv21Frame PatternFrame(int width, int height)
{
    return TestSupport::Nv21Frame(
        width, height, [](int x, int y) { return static_cast<uint8_t>(60 + (x * 7 + y * 13) % 180); },
        [](int cx, int cy) { return static_cast<uint8_t>(40 + (cx * 5 + cy * 3) % 170); },
        [](int cx, int cy) { return static_cast<uint8_t>(30 + (cx * 11 + cy * 7) % 190); });
}

struct CropCase {
    const char *name;
    int width;
    int height;
    TrackingRoi window;
    bool colourReadsLeaveFrame; // only odd frames: the rule would read past the chroma plane
};

// Each frame is exactly width * height * 3 / 2 bytes on the heap, so the
// sanitizer build fails on any read past its end.
inline const CropCase kCropCases[] = {
    {"inside, odd corner", 640, 480, {101.7F, 51.2F, 200.0F, 200.0F}, false},
    {"inside, upscaled", 640, 480, {200.0F, 100.0F, 52.0F, 52.0F}, false},
    {"starts left of the frame", 640, 480, {-10.0F, 100.0F, 200.0F, 200.0F}, false},
    {"starts above the frame", 640, 480, {100.0F, -10.0F, 200.0F, 200.0F}, false},
    {"touches the top-left corner", 640, 480, {0.0F, 0.0F, 200.0F, 200.0F}, false},
    {"reaches the right border", 640, 480, {440.0F, 100.0F, 200.0F, 200.0F}, false},
    {"crosses the right border", 640, 480, {500.0F, 100.0F, 200.0F, 200.0F}, false},
    {"reaches the bottom border", 640, 480, {100.0F, 280.0F, 200.0F, 200.0F}, false},
    {"one pixel short of right and bottom", 640, 480, {439.0F, 279.0F, 200.0F, 200.0F}, false},
    {"two pixels short of right and bottom", 640, 480, {438.0F, 278.0F, 200.0F, 200.0F}, false},
    {"beyond the bottom-right corner", 640, 480, {540.0F, 380.0F, 200.0F, 200.0F}, false},
    {"larger than the frame", 640, 480, {-50.0F, -50.0F, 800.0F, 600.0F}, false},
    {"wider than one pass of pair averages", 1600, 480, {10.0F, 50.0F, 1400.0F, 300.0F}, false},
    {"right of the frame", 640, 480, {700.0F, 100.0F, 50.0F, 50.0F}, false},
    {"left of the frame", 640, 480, {-300.0F, 100.0F, 250.0F, 250.0F}, false},
    {"tiny frame, whole frame", 8, 6, {0.0F, 0.0F, 8.0F, 6.0F}, false},
    {"tiny frame, window around it", 8, 6, {-2.0F, -2.0F, 12.0F, 10.0F}, false},
    {"tiny frame, inner window", 8, 6, {1.0F, 1.0F, 6.0F, 4.0F}, false},
    {"odd frame, one short of right and bottom", 641, 481, {440.0F, 280.0F, 200.0F, 200.0F}, true},
    {"odd frame, reaches right and bottom", 641, 481, {441.0F, 281.0F, 200.0F, 200.0F}, false},
    {"odd frame, larger than the frame", 641, 481, {-5.0F, -5.0F, 700.0F, 700.0F}, false},
    {"tiny odd frame", 7, 5, {0.0F, 0.0F, 6.0F, 4.0F}, true},
};

} // namespace Tracking

#endif // TESTS_KCF_FEATURE_TEST_WINDOWS_H
