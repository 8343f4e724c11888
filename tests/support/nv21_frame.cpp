/*
 * Fills an NV21 buffer by calling one function per luma pixel and one per chroma byte, V before U.
 */
#include "support/nv21_frame.h"

namespace TestSupport {

Nv21Frame::Nv21Frame(int width, int height, const LumaFn &luma, const ChromaFn &v, const ChromaFn &u)
    : mWidth(width), mHeight(height), mBytes(static_cast<size_t>(width) * height * 3 / 2)
{
    const size_t lumaSize = static_cast<size_t>(width) * height;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            mBytes[static_cast<size_t>(y) * width + x] = luma(x, y);
        }
    }
    // With an odd size the buffer ends inside the last chroma row.
    for (size_t b = lumaSize; b < mBytes.size(); ++b) {
        // The byte offset gives row and column, so a partial last row needs no special case. At 3
        // x 3 the buffer has 13 bytes, 4 of them chroma: V, U, V in row 0 and a lone V in row 1.
        const size_t offset = b - lumaSize;
        const int cy = static_cast<int>(offset / width);
        const int col = static_cast<int>(offset % width);
        mBytes[b] = (col % 2 == 0) ? v(col / 2, cy) : u(col / 2, cy);
    }
}

Nv21Frame Nv21Frame::Uniform(int width, int height, uint8_t y, uint8_t u, uint8_t v)
{
    return Nv21Frame(
        width, height, [y](int, int) { return y; }, [v](int, int) { return v; }, [u](int, int) { return u; });
}

} // namespace TestSupport
