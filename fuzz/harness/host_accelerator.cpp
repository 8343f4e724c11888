#include "harness/host_accelerator.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "harness/fuzz_values.h"
#include "soft_aiv_context.h"

namespace FuzzHarness {
namespace {

constexpr int kFrameBlock = 4;
constexpr int kConstantBlocks = 4;
// What the accelerator declares for each block; the frame block's size follows the frame.
constexpr int32_t kDeclaredBytes[TK_AIV_BUFFER_NUM] = {52224, 52224, 256,  2304, 0,    50688, 48,
                                                       48,    48,    4608, 4608, 4608, 50688};
// Sizes a host may get wrong, and the frame's own (0 here).
const int32_t kOddBlockSizes[] = {52224, 50688, 4608, 4607, 2304, 256, 48, 47, 0};

// What a context does to the request list after answering: a host may
// change the list it was handed, and the tracker reads it again afterwards.
// It may also throw in place of answering, or call back into the library.
enum class Tamper : uint8_t {
    kNone,
    kNullAddresses,
    kZeroCapacities,
    kShortList,
    kLongList,
    kThrow,
    kCallBack,
    kCount,
};

// A context that takes any request, touches every block the request names
// within its stated size, fills the output blocks with one byte, may tamper
// with the list, and answers with the result it was built with.
class StubAivContext : public TKAivContext {
public:
    StubAivContext(int result, uint8_t fill, Tamper tamper) : mResult(result), mFill(fill), mTamper(tamper) {}

    int AivProcess(int, std::vector<AivParam> *params) override
    {
        if (params == nullptr) {
            return -1;
        }
        volatile uint8_t sink = 0;
        for (const AivParam &param : *params) {
            if (param.addr == nullptr || param.length <= 0) {
                continue;
            }
            // Blocks of the host's carry their capacity; values held by the tracker only a length.
            const int32_t span = param.kind == 2 ? param.length : std::min(param.length, param.capacity);
            uint8_t *bytes = static_cast<uint8_t *>(param.addr);
            if (param.kind == 1) {
                std::memset(bytes, mFill, static_cast<size_t>(std::max(span, 0)));
            } else {
                for (int32_t i = 0; i < span; ++i) {
                    sink = sink + bytes[i];
                }
            }
        }
        TamperWith(*params);
        return mResult;
    }

private:
    void TamperWith(std::vector<AivParam> &params) const
    {
        switch (mTamper) {
            case Tamper::kLongList:
                params.resize(params.size() + 5, AivParam{nullptr, 0, 0, 0, 0});
                break;
            case Tamper::kThrow:
                throw std::runtime_error("the accelerator is gone");
            case Tamper::kCallBack:
                // Each of these must be refused from inside a frame.
                DestroyVoTrackingAlgo();
                ClearUpVoTrackingAlgo();
                if (CreateVoTrackingAlgo() == 0) {
                    DestroyVoTrackingAlgo();
                }
                break;
            case Tamper::kCount:
            case Tamper::kNone:
                break;
            case Tamper::kNullAddresses:
                for (AivParam &param : params) {
                    param.addr = nullptr;
                }
                break;
            case Tamper::kZeroCapacities:
                for (AivParam &param : params) {
                    param.capacity = 0;
                }
                break;
            case Tamper::kShortList:
                params.resize(params.size() / 2);
                break;
        }
    }

    int mResult;
    uint8_t mFill;
    Tamper mTamper;
};

int32_t FrameBytes(int32_t width, int32_t height)
{
    if (width <= 0 || height <= 0) {
        return kMaxFrameArea * 3 / 2;
    }
    return static_cast<int32_t>(int64_t{width} * height * 3 / 2);
}

} // namespace

HostAccelerator::HostAccelerator()
{
    std::shared_ptr<SoftAiv::SoftAivContext> soft = SoftAiv::SoftAivContext::Create(1, 1);
    if (soft == nullptr) {
        return;
    }
    // The constant blocks hold what the accelerator prepared; a host copies them into every block set it makes.
    for (int b = 0; b < kConstantBlocks; ++b) {
        const TKAivBuffer source = soft->Buffer(b);
        const uint8_t *bytes = static_cast<const uint8_t *>(source.addr);
        mConstants[b].assign(bytes, bytes + source.size);
    }
    mSoftAiv = soft;
}

HostAccelerator::~HostAccelerator() = default;

void HostAccelerator::Allocate(TKParamIn &in, int block, int32_t size)
{
    std::vector<uint8_t> fresh(static_cast<size_t>(std::max(size, 0)), 0);
    const std::vector<uint8_t> &constants = mConstants[block];
    std::copy_n(constants.begin(), std::min(constants.size(), fresh.size()), fresh.begin());
    // The old block is freed here, as a host's would be.
    mBlocks[block].swap(fresh);
    in.aivBuffers[block].addr = mBlocks[block].empty() ? nullptr : mBlocks[block].data();
    in.aivBuffers[block].size = size;
}

void HostAccelerator::Declare(TKParamIn &in, int32_t frameWidth, int32_t frameHeight)
{
    for (int b = 0; b < TK_AIV_BUFFER_NUM; ++b) {
        Allocate(in, b, b == kFrameBlock ? FrameBytes(frameWidth, frameHeight) : kDeclaredBytes[b]);
    }
}

void HostAccelerator::Replace(TKParamIn &in, int32_t extra)
{
    for (int b = 0; b < TK_AIV_BUFFER_NUM; ++b) {
        if (mBlocks[b].empty()) {
            continue;
        }
        std::vector<uint8_t> old = mBlocks[b];
        Allocate(in, b, static_cast<int32_t>(old.size()) + extra);
        std::copy_n(old.begin(), std::min(old.size(), mBlocks[b].size()), mBlocks[b].begin());
    }
}

void HostAccelerator::AlterOne(FuzzReader &r, TKParamIn &in)
{
    const int b = static_cast<int>(r.Below(TK_AIV_BUFFER_NUM));
    const int32_t size = static_cast<int32_t>(mBlocks[b].size());
    switch (r.Below(5)) {
        case 0:
            Allocate(in, b, 0);
            break;
        case 1:
            // No block, yet a size: the library must not write through a null address.
            Allocate(in, b, 0);
            in.aivBuffers[b].size = DrawInt(r);
            break;
        case 2:
            Allocate(in, b, std::max(size - 1, 0));
            break;
        case 3:
            Allocate(in, b, size > 0 ? static_cast<int32_t>(r.U16() % size) : 0);
            break;
        default:
            Allocate(in, b, size + 1 + r.U8());
            break;
    }
}

void HostAccelerator::DrawEach(FuzzReader &r, TKParamIn &in)
{
    for (int b = 0; b < TK_AIV_BUFFER_NUM; ++b) {
        switch (r.Below(4)) {
            case 0:
                Allocate(in, b, 0);
                break;
            case 1:
                Allocate(in, b, r.U16());
                break;
            case 2: {
                const int32_t size = r.Pick(kOddBlockSizes);
                Allocate(in, b, size != 0 ? size : FrameBytes(in.width, in.height));
                break;
            }
            default:
                Allocate(in, b, 0);
                in.aivBuffers[b].size = DrawInt(r);
                break;
        }
    }
}

void HostAccelerator::Draw(FuzzReader &r, TKParamIn &in)
{
    const uint8_t use = r.U8();
    in.useAiv = (use & 1U) != 0 ? use : 0;
    switch (r.Below(4)) {
        case 0:
            in.aivContext.reset();
            break;
        case 1:
        case 2: {
            const uint8_t fill = r.U8();
            const Tamper tamper = static_cast<Tamper>(r.Below(static_cast<uint32_t>(Tamper::kCount)));
            in.aivContext = std::make_shared<StubAivContext>(r.Below(2) == 0 ? -1 : 0, fill, tamper);
            break;
        }
        default:
            in.aivContext = mSoftAiv;
            break;
    }
    switch (r.Below(8)) {
        case 0:
            // The same blocks at the same addresses.
            break;
        case 1:
        case 2:
            Declare(in, in.width, in.height);
            break;
        case 3:
            Declare(in, kMaxFrameSide, kMaxFrameArea / kMaxFrameSide);
            break;
        case 4:
            Replace(in, 0);
            break;
        case 5:
            Replace(in, 1 + r.U16() % 4096);
            break;
        case 6:
            AlterOne(r, in);
            break;
        default:
            DrawEach(r, in);
            break;
    }
}

} // namespace FuzzHarness
