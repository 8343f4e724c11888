// Stateless image and region helpers around the Siamese tracker: guarded
// divisions, buffer sizing, quarter-turn rotation of boxes and NV21 frames,
// NV21 to RGB conversion and the bilinear crop into planar float input.
// Nothing here allocates; every buffer belongs to the caller.
#ifndef UTILS_AI_TK_UTILS_H
#define UTILS_AI_TK_UTILS_H

#include <cstdint>

#include "tracker/tracker_common.h"
#include "vo_tracking.h"

namespace Tracking {

class AiTkUtils {
public:
    struct SrcSize {
        int32_t width;
        int32_t height;
    };

    // The divisor, or 1 (logged) when its magnitude is at most the type's epsilon.
    static float ProtectFloatDivision(float divisor);
    static double ProtectDoubleDivision(double divisor);
    // Ends one frame for the guards' log lines: a guard that fails on frame
    // after frame is logged once, on the first, and counted at the end.
    static void EndFrame();

    // Bytes of a width x height frame: RGB (3 per pixel) or NV21 (3 per 2 pixels).
    static int FrameSize(int width, int height, bool threeBytesPerPixel);

    // Rectangles mirror as if they covered x .. x + width, so the mirrored left
    // edge in a frame of width W is W - x - width - 1; CoordRotate undoes
    // RotateRoi exactly under the same rule. 90 is a clockwise quarter turn.
    static TKRect RotateRoi(const TKRect &rect, uint32_t &width, uint32_t &height, uint32_t angle);
    static void CoordRotate(TKRect &rect, int angle, int width, int height);
    // Centre and size of a rectangle as floats.
    static void CalcTargetRoi(const TKRect &rect, TrackingRoi &roi);

    // NV21 frame of width x height rotated into dst (height x width for 90 and
    // 270). src and dst must not overlap.
    static void RotateImage(const uint8_t *src, uint8_t *dst, int angle, int width, int height);
    // The same, writing for a quarter turn only the rotated frame's luma rows
    // [rowBegin, rowEnd) and the chroma rows they use; other angles turn all.
    static void RotateImageRows(const uint8_t *src, uint8_t *dst, int angle, int width, int height, int rowBegin,
                                int rowEnd);
    // Interleaved RGB, rows of 3 * width bytes; chroma rows are width bytes apart.
    static void YUVnv21ToRGB(const uint8_t *luma, const uint8_t *chroma, uint8_t *rgb, int width, int height);
    // Rows [rowBegin, rowEnd) and columns [colBegin, colEnd) of a frame, as
    // the whole-frame conversion writes them.
    struct PixelRegion {
        int rowBegin;
        int rowEnd;
        int colBegin;
        int colEnd;
    };
    // The same for the pixels of region (grown to even bounds); no other byte
    // of rgb is written.
    static void YUVnv21ToRGB(const uint8_t *luma, const uint8_t *chroma, uint8_t *rgb, int width, int height,
                             const PixelRegion &region);
    // Samples the inclusive crop of an RGB image into size x size planes R, G, B.
    // Samples whose top-left source pixel lies outside the image (or on its last
    // row or column) are not written.
    static void BilinearResize(const uint8_t *rgb, float *dst, const SrcSize &srcSize, const CropRoi &crop, int size);
};

} // namespace Tracking

#endif // UTILS_AI_TK_UTILS_H
