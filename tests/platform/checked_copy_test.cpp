// The checked copy and fill that stand in for libsafec's in sanitizer builds:
// every edge of libsafec's checks gives the same result and leaves the same
// bytes, and in a sanitizer build an overflow or a use after free through
// memcpy_s and memset_s is reported.
#include "safe_c.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

using Platform::kUnknownObjectSize;

constexpr size_t kArena = 64;
constexpr size_t kHuge = RSIZE_MAX_MEM + 1;
// Negative, so that neither marker can be mistaken for an arena offset.
constexpr int kNoSource = -1;
constexpr int kOwnSource = -2; // a separate block of 32 bytes

// Keeps the compiler from knowing the size of the block behind p.
template <typename T> T *Opaque(T *p)
{
    // An empty instruction that claims to read and rewrite p, so the optimiser has to treat the
    // result as an unknown pointer.
    asm volatile("" : "+r"(p));
    return p;
}

// Two blocks with known contents: the arena holds 0x40 to 0x7F and the source 0xA0 to 0xBF. No
// value occurs twice, so a byte from the wrong place shows up in a comparison.
struct Arena {
    Arena() : bytes(kArena), source(32)
    {
        for (size_t i = 0; i < kArena; ++i) {
            bytes[i] = static_cast<uint8_t>(0x40 + i);
        }
        for (size_t i = 0; i < source.size(); ++i) {
            source[i] = static_cast<uint8_t>(0xA0 + i);
        }
    }
    // The offset is not checked against kArena; the table rows have to keep real accesses inside
    // the 64 bytes.
    uint8_t *At(int offset) { return Opaque(bytes.data()) + offset; }
    const uint8_t *Source(int offset)
    {
        if (offset == kNoSource) {
            return nullptr;
        }
        return offset == kOwnSource ? Opaque(source.data()) : At(offset);
    }
    std::vector<uint8_t> bytes;
    std::vector<uint8_t> source;
};

struct CopyCase {
    const char *name;
    int dest; // offset into the arena, or kNoSource for a null destination
    size_t dmax;
    int src; // offset into the arena, kOwnSource or kNoSource
    size_t slen;
    size_t destSize;
    size_t srcSize;
};

// The library's own checked entry point supplies the expected value, so no error code is written
// down here. Each function works on its own arena, filled alike, and all 64 bytes are compared,
// which also covers bytes changed by a refused copy.
TEST(CheckedCopyTest, CopyGivesLibsafecsResultAndBytes)
{
    const size_t U = kUnknownObjectSize;
    // Rows with two faults show which check comes first. In the overlap rows, a source at 0 of
    // length 5 reaches the destination at 4, while length 4 stops just short of it. A source at 8
    // lies within a room of 16, even though a copy of 4 would write only bytes 0 to 3.
    const CopyCase cases[] = {
        {"plain copy", 0, 16, kOwnSource, 8, U, U},
        {"length zero", 0, 8, kOwnSource, 0, U, U},
        {"length zero, null destination", kNoSource, 8, kOwnSource, 0, U, U},
        {"length zero, null source", 0, 8, kNoSource, 0, U, U},
        {"null destination", kNoSource, 8, kOwnSource, 8, U, U},
        {"room zero", 0, 0, kOwnSource, 8, U, U},
        {"room zero, null source", 0, 0, kNoSource, 8, U, U},
        {"room above the maximum", 0, kHuge, kOwnSource, 8, U, U},
        {"room above the known size", 0, 16, kOwnSource, 8, 8, U},
        {"room above the known size, null source", 0, 16, kNoSource, 8, 8, U},
        {"room equal to the known size", 0, 8, kOwnSource, 8, 8, U},
        {"null source", 0, 8, kNoSource, 8, U, U},
        {"null source, length above the maximum", 0, 16, kNoSource, kHuge, U, U},
        {"length above the maximum", 0, 16, kOwnSource, kHuge, 4, U},
        {"length above the room", 0, 8, kOwnSource, 12, U, U},
        {"length above the room and the known source", 0, 4, kOwnSource, 8, U, 4},
        {"length above the known source", 0, 16, kOwnSource, 8, U, 4},
        {"source is destination", 0, 8, 0, 8, U, U},
        {"source is destination, length above the room", 0, 4, 0, 8, U, U},
        {"destination inside the source", 4, 16, 0, 5, U, U},
        {"destination just after the source", 4, 16, 0, 4, U, U},
        {"source inside the room", 0, 16, 8, 4, U, U},
        {"source just after the room", 0, 8, 8, 4, U, U},
        {"overlap, known source too short", 0, 8, 4, 8, U, 4},
    };
    for (const CopyCase &c : cases) {
        SCOPED_TRACE(c.name);
        Arena ours;
        Arena theirs;
        void *ourDest = c.dest == kNoSource ? nullptr : ours.At(c.dest);
        void *theirDest = c.dest == kNoSource ? nullptr : theirs.At(c.dest);
        const errno_t expected = _memcpy_s_chk(theirDest, c.dmax, theirs.Source(c.src), c.slen, c.destSize, c.srcSize);
        EXPECT_EQ(Platform::CheckedMemcpy(ourDest, c.dmax, ours.Source(c.src), c.slen, c.destSize, c.srcSize),
                  expected);
        EXPECT_EQ(ours.bytes, theirs.bytes);
    }
}

struct FillCase {
    const char *name;
    bool nullDest;
    size_t dmax;
    // An int, as in the C call, so that values a byte cannot hold, such as 256 and -300, reach the
    // range check.
    int value;
    size_t n;
    size_t destSize;
};

TEST(CheckedCopyTest, FillGivesLibsafecsResultAndBytes)
{
    const size_t U = kUnknownObjectSize;
    // Length zero is paired in turn with a null destination, zero room and a value of 300, because
    // the outcome depends on which test comes first. 255 and 256 stand on either side of the
    // largest byte value.
    const FillCase cases[] = {
        {"plain fill", false, 16, 7, 8, U},
        {"null destination", true, 8, 7, 8, U},
        {"null destination, length zero", true, 8, 7, 0, U},
        {"length zero", false, 8, 7, 0, U},
        {"length zero, room zero", false, 0, 7, 0, U},
        {"length zero, value out of range", false, 8, 300, 0, U},
        {"room zero", false, 0, 7, 8, U},
        {"room above the maximum", false, kHuge, 7, 8, U},
        {"room above the known size", false, 16, 7, 4, 8},
        {"room above the known size, value out of range", false, 16, 300, 4, 8},
        {"room at the maximum", false, RSIZE_MAX_MEM, 7, 8, U},
        {"value 255", false, 8, 255, 8, U},
        {"value 256", false, 8, 256, 8, U},
        {"value out of range, length above the room", false, 8, 300, 12, U},
        {"value out of range, length above the maximum", false, 8, 300, kHuge, U},
        {"negative value", false, 8, -300, 8, U},
        {"length above the room", false, 8, 7, 12, U},
        {"length above the room, known size", false, 8, 7, 12, 8},
        {"length above the maximum", false, 16, 7, kHuge, U},
    };
    for (const FillCase &c : cases) {
        SCOPED_TRACE(c.name);
        Arena ours;
        Arena theirs;
        void *ourDest = c.nullDest ? nullptr : ours.At(0);
        void *theirDest = c.nullDest ? nullptr : theirs.At(0);
        const errno_t expected = _memset_s_chk(theirDest, c.dmax, c.value, c.n, c.destSize);
        EXPECT_EQ(Platform::CheckedMemset(ourDest, c.dmax, c.value, c.n, c.destSize), expected);
        EXPECT_EQ(ours.bytes, theirs.bytes);
    }
}

// Only a sanitizer build routes memcpy_s and memset_s through the plain calls.
#if defined(VOTRACKING_SANITIZER_VISIBLE_COPIES)
// A caller that trusts a size larger than the block, as one trusting a size
// handed in by the host does.
void CopyPastTheEnd()
{
    // Room and length are both given as 32, so the size checks have nothing to refuse and the copy
    // runs 16 bytes past this block. The source really has 32 bytes, which leaves the write as the
    // only bad access.
    std::vector<uint8_t> block(16);
    const std::vector<uint8_t> source(32, 1);
    memcpy_s(Opaque(block.data()), 32, Opaque(source.data()), 32);
}

void FillAfterFree()
{
    uint8_t *block = new uint8_t[64];
    // Taken through Opaque before the delete, so the compiler cannot tie the later fill to the
    // freed block.
    uint8_t *stale = Opaque(block);
    delete[] block;
    memset_s(stale, 64, 0, 64);
}

TEST(CheckedCopyDeathTest, SanitizerReportsWhatGoesWrongThroughTheCheckedCalls)
{
    // This style runs the test binary anew for each death test instead of going on from a bare
    // fork, which is undependable once a process has several threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(CopyPastTheEnd(), "heap-buffer-overflow");
    EXPECT_DEATH(FillAfterFree(), "heap-use-after-free");
}
#endif

} // namespace
