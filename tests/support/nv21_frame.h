// An NV21 frame built from functions, held in a heap buffer of exactly
// width * height * 3 / 2 bytes so that the sanitizer build catches any read
// past its end. Luma rows have stride width; height / 2 chroma rows of width
// bytes follow, V at even and U at odd bytes, one pair per 2 x 2 pixels.
#ifndef TESTS_SUPPORT_NV21_FRAME_H
#define TESTS_SUPPORT_NV21_FRAME_H

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

namespace TestSupport {

class Nv21Frame {
public:
    using LumaFn = std::function<uint8_t(int x, int y)>;
    // Chroma is addressed by pair: cx = x / 2, cy = y / 2.
    using ChromaFn = std::function<uint8_t(int cx, int cy)>;

    Nv21Frame(int width, int height, const LumaFn &luma, const ChromaFn &v, const ChromaFn &u);
    static Nv21Frame Uniform(int width, int height, uint8_t y, uint8_t u, uint8_t v);

    int Width() const { return mWidth; }
    int Height() const { return mHeight; }
    uint8_t *Data() { return mBytes.data(); }
    const uint8_t *Data() const { return mBytes.data(); }
    size_t Size() const { return mBytes.size(); }

    uint8_t Luma(int x, int y) const { return mBytes[static_cast<size_t>(y) * mWidth + x]; }
    // Byte col of chroma row cy (col even: V, odd: U).
    uint8_t Chroma(int col, int cy) const
    {
        return mBytes[static_cast<size_t>(mWidth) * mHeight + static_cast<size_t>(cy) * mWidth + col];
    }

private:
    int mWidth;
    int mHeight;
    std::vector<uint8_t> mBytes;
};

} // namespace TestSupport

#endif // TESTS_SUPPORT_NV21_FRAME_H
