// The host's accelerator context as a host outside this code base builds it:
// an object whose first word points at a table of functions laid out by hand,
// slot by slot, the way the host's compiler lays out the class of the public
// header (two destructor entries, three reserved ones, then AivProcess). The
// library is driven through its six functions on the accelerator path; a
// library that calls any slot but the sixth, or hands it anything but the
// request list, fails here even when it agrees with the header it was built
// from.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <typeinfo>
#include <vector>

#include "support/control_file.h"
#include "support/nv21_frame.h"
#include "vo_tracking.h"

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 360;
constexpr int kFrameBytes = kWidth * kHeight * 3 / 2;
constexpr int kSide = 96; // label 1 needs a side of 90 before tracking starts
constexpr int kFrames = 12;
constexpr int kDetectionEvery = 5;
constexpr int kRequestCode = 4;
constexpr size_t kRequestEntries = 19;
constexpr int kFrameCopyEntry = 7;
constexpr int kFrameCopyBlock = 4;

enum Slot { kCompleteDestructor, kDeletingDestructor, kReserved0, kReserved1, kReserved2, kAivProcess, kSlots };
const char *const kSlotNames[kSlots] = {"complete destructor", "deleting destructor", "Reserved0",
                                        "Reserved1",           "Reserved2",           "AivProcess"};

struct HandLaidContext;
using AnySlot = void (*)();

// The object's table: the slots, preceded by the offset to the complete object
// and its type, which only run-time type checks read.
struct HandLaidTable {
    std::ptrdiff_t offsetToTop;
    const std::type_info *type;
    AnySlot slots[kSlots];
};

struct Request {
    int code;
    size_t entries;
    const void *frameCopyAddr;
    int32_t frameCopyLength;
};

// The first word is the table pointer; the rest is the host's own.
struct HandLaidContext {
    const AnySlot *table;
    int calls[kSlots];
    std::vector<Request> requests;
};

template <int N> void DestructorSlot(HandLaidContext *self)
{
    ++self->calls[N];
}

template <int N> int ReservedSlot(HandLaidContext *self)
{
    ++self->calls[N];
    return -1;
}

int AivProcessSlot(HandLaidContext *self, int requestCode, std::vector<AivParam> *params)
{
    ++self->calls[kAivProcess];
    Request request{requestCode, params->size(), nullptr, 0};
    if (params->size() > static_cast<size_t>(kFrameCopyEntry)) {
        request.frameCopyAddr = (*params)[kFrameCopyEntry].addr;
        request.frameCopyLength = (*params)[kFrameCopyEntry].length;
    }
    self->requests.push_back(request);
    return 0;
}

const HandLaidTable kTable = {
    0,
    &typeid(TKAivContext),
    {reinterpret_cast<AnySlot>(&DestructorSlot<kCompleteDestructor>),
     reinterpret_cast<AnySlot>(&DestructorSlot<kDeletingDestructor>),
     reinterpret_cast<AnySlot>(&ReservedSlot<kReserved0>), reinterpret_cast<AnySlot>(&ReservedSlot<kReserved1>),
     reinterpret_cast<AnySlot>(&ReservedSlot<kReserved2>), reinterpret_cast<AnySlot>(&AivProcessSlot)}};

// A texture of hashed 4 x 4 blocks, and a brighter textured square for the object.
uint8_t Luma(int x, int y, const TKRect &object)
{
    uint32_t h = static_cast<uint32_t>(x / 4) * 73856093U ^ static_cast<uint32_t>(y / 4) * 19349663U;
    h ^= h >> 13;
    h *= 0x5BD1E995U;
    h ^= h >> 15;
    const bool inside = x >= object.x && x < object.x + object.width && y >= object.y && y < object.y + object.height;
    return static_cast<uint8_t>(inside ? 120 + h % 120U : 40 + h % 60U);
}

class AcceleratorContextTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        WriteControlFile(VOTRACKING_HOST_ETC_DIR, ControlFileText({{"algoEnable", "1"}}));
        ASSERT_EQ(CreateVoTrackingAlgo(), 0);
        const int32_t sizes[TK_AIV_BUFFER_NUM] = {52224, 52224, 256,  2304, kFrameBytes, 50688, 48,
                                                  48,    48,    4608, 4608, 4608,        50688};
        for (int b = 0; b < TK_AIV_BUFFER_NUM; ++b) {
            blocks[b].assign(static_cast<size_t>(sizes[b]), 0);
        }
        context.table = kTable.slots;
    }
    void TearDown() override
    {
        DestroyVoTrackingAlgo();
        RemoveControlFile(VOTRACKING_HOST_ETC_DIR);
    }

    HandLaidContext context{nullptr, {}, {}};
    std::vector<uint8_t> blocks[TK_AIV_BUFFER_NUM];
};

TEST_F(AcceleratorContextTest, OnlyTheSixthSlotIsCalledWithTheRequestList)
{
    const TKRect object = {260, 120, kSide, kSide};
    TestSupport::Nv21Frame frame(
        kWidth, kHeight, [&object](int x, int y) { return Luma(x, y, object); }, [](int, int) { return 128; },
        [](int, int) { return 128; });
    TKParamIn in{};
    in.width = kWidth;
    in.height = kHeight;
    in.zoomRatio = 1.0F;
    in.imageData = frame.Data();
    in.useAiv = 1;
    for (int b = 0; b < TK_AIV_BUFFER_NUM; ++b) {
        in.aivBuffers[b] = TKAivBuffer{blocks[b].data(), static_cast<int32_t>(blocks[b].size()), {}};
    }
    // The host owns the object; the handle's owner count only keeps the library from disposing of it.
    in.aivContext = std::shared_ptr<TKAivContext>(reinterpret_cast<TKAivContext *>(&context), [](TKAivContext *) {});
    for (int i = 0; i < kFrames; ++i) {
        const bool detected = i % kDetectionEvery == 0;
        in.odInfoValid = detected ? 1 : 0;
        in.objectNum = detected ? 1 : 0;
        in.objects[0] = TKObject{object, 0.9F, 1};
        TKParamOut out{};
        ASSERT_EQ(ProcessVoTrackingAlgo(&in, &out), 0) << "frame " << i;
    }
    DestroyVoTrackingAlgo();
    in.aivContext.reset();

    for (int slot = 0; slot < kAivProcess; ++slot) {
        EXPECT_EQ(context.calls[slot], 0) << "the library called the " << kSlotNames[slot] << " slot";
    }
    ASSERT_GT(context.calls[kAivProcess], 0) << "the accelerator path never reached AivProcess";
    for (const Request &request : context.requests) {
        EXPECT_EQ(request.code, kRequestCode);
        ASSERT_EQ(request.entries, kRequestEntries);
        EXPECT_EQ(request.frameCopyAddr, blocks[kFrameCopyBlock].data());
        EXPECT_EQ(request.frameCopyLength, kFrameBytes);
    }
}

} // namespace
