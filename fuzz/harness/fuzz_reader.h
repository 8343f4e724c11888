// Draws values from a fuzzer's input, front to back. Once the bytes run out
// every draw yields zero, so any input, however short, decodes to something.
#ifndef FUZZ_HARNESS_FUZZ_READER_H
#define FUZZ_HARNESS_FUZZ_READER_H

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace FuzzHarness {

class FuzzReader {
public:
    FuzzReader(const uint8_t *data, size_t size) : mData(data), mSize(size) {}

    bool Empty() const { return mPos >= mSize; }

    uint8_t U8() { return mPos < mSize ? mData[mPos++] : 0; }
    uint16_t U16() { return static_cast<uint16_t>(U8() | (U8() << 8)); }
    uint32_t U32() { return static_cast<uint32_t>(U16()) | (static_cast<uint32_t>(U16()) << 16); }
    int32_t I32()
    {
        uint32_t bits = U32();
        int32_t value;
        std::memcpy(&value, &bits, sizeof(value));
        return value;
    }
    float RawFloat()
    {
        uint32_t bits = U32();
        float value;
        std::memcpy(&value, &bits, sizeof(value));
        return value;
    }
    // A value in [0, count), count > 0.
    uint32_t Below(uint32_t count) { return U8() % count; }
    template <typename T, size_t N> const T &Pick(const T (&table)[N]) { return table[U8() % N]; }

private:
    const uint8_t *mData;
    size_t mSize;
    size_t mPos = 0;
};

} // namespace FuzzHarness

#endif // FUZZ_HARNESS_FUZZ_READER_H
