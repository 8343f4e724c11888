/*
 * Carries out the tracker's accelerator requests in software: a request is a list of 19 entries,
 * answered with the spectrum of a Gaussian kernel for one crop or for three. Create sizes the
 * buffers and writes the constants into them, and CopyBuffersTo hands them out. AivProcess then
 * checks the list, takes the constants when they are marked for refresh, checks the crop
 * descriptors, and only after that computes and writes outputs. The constants last from one
 * request to the next and the work arrays are members as well, so requests on one context must not
 * overlap.
 */
#include "soft_aiv_context.h"

#include <cmath>
#include <cstring>

#include "kcf/correlation/gaussian_kernel.h"

namespace SoftAiv {
namespace {

constexpr int32_t kEntries = 19;
constexpr int32_t kTemplateSize = 96;
constexpr int32_t kCellSize = 4;
constexpr int32_t kCells = 24;
constexpr int32_t kChannels = 22;
constexpr int32_t kGrid = kCells * kCells;
constexpr int32_t kFeatureFloats = kChannels * kGrid;
constexpr int32_t kFeatureBytes = kFeatureFloats * 4;
// One complex value per cell, real and imaginary part as floats: 576 * 2 * 4 = 4608 bytes.
constexpr int32_t kKernelBytes = kGrid * 2 * 4;
constexpr int32_t kCropValues = 12;
constexpr int32_t kCropBytes = kCropValues * 4;
constexpr int32_t kLumaOnlyStream = 24;
// Seven letters and the terminating zero fill the 8 bytes, which are copied and compared whole.
constexpr char kMagic[8] = "SOFTAIV";
constexpr int32_t kVersion = 1;
constexpr float kSigma = 0.6F;

constexpr int32_t kBlockKind = 0;
constexpr int32_t kOutputKind = 1;
constexpr int32_t kValueKind = 2;

// What each entry must be: its kind and the bytes the accelerator touches.
struct EntryRule {
    int32_t kind;
    int32_t bytes; // 0 for the frame copy, whose size the descriptors give
};
// Indexed by position in the request, so the order here is the order of the list. Entry 4, for
// example, needs 2304 bytes for the 24 * 24 floats of the window.
constexpr EntryRule kRules[kEntries] = {
    {kBlockKind, kFeatureBytes},
    {kBlockKind, 52224},
    {kBlockKind, 52224},
    {kBlockKind, 256},
    {kBlockKind, 2304},
    {kValueKind, 4},
    {kValueKind, 4},
    {kBlockKind, 0},
    {kBlockKind, kCropBytes},
    {kValueKind, 8},
    {kBlockKind, kCropBytes},
    {kValueKind, 8},
    {kBlockKind, kCropBytes},
    {kValueKind, 8},
    {kOutputKind, kKernelBytes},
    {kOutputKind, kKernelBytes},
    {kOutputKind, kKernelBytes},
    {kOutputKind, kFeatureBytes},
    {kValueKind, 4},
};
// Sizes of TKAivBuffer 0 .. 12; block 4 (the frame) is sized by Create.
constexpr int32_t kBlockBytes[TK_AIV_BUFFER_NUM] = {52224,         52224,        256,          2304,       0,
                                                    kFeatureBytes, kCropBytes,   kCropBytes,   kCropBytes, kKernelBytes,
                                                    kKernelBytes,  kKernelBytes, kFeatureBytes};
// The same index in these three tables names one trial: its descriptor, its ratio and the output
// for its kernel. Trial 1 uses entries 10, 11 and 15.
constexpr int32_t kCropEntries[3] = {8, 10, 12};
constexpr int32_t kRatioEntries[3] = {9, 11, 13};
constexpr int32_t kKernelEntries[3] = {14, 15, 16};

// Copies the bytes out, so the address needs no alignment for T. The entry must have passed
// CheckList, since neither address nor length is tested here.
template <typename T> T Read(const AivParam &entry, int32_t offset = 0)
{
    T value;
    std::memcpy(&value, static_cast<const uint8_t *>(entry.addr) + offset, sizeof(T));
    return value;
}

} // namespace

std::shared_ptr<SoftAivContext> SoftAivContext::Create(int32_t maxWidth, int32_t maxHeight)
{
    // Widened to 64 bits before multiplying. The frame takes one and a half bytes per pixel,
    // 720000 for 800 x 600, and must fit the int32 size that Buffer reports.
    if (maxWidth < 1 || maxHeight < 1 || int64_t{maxWidth} * maxHeight * 3 / 2 > INT32_MAX) {
        return nullptr;
    }
    std::shared_ptr<SoftAivContext> context(new SoftAivContext());
    if (context->mFeature.Create(kTemplateSize, kCellSize, Tracking::FeatureInfo{kCells, kCells, kChannels}) != 0) {
        return nullptr;
    }
    for (int b = 0; b < TK_AIV_BUFFER_NUM; ++b) {
        const int64_t bytes = b == 4 ? int64_t{maxWidth} * maxHeight * 3 / 2 : kBlockBytes[b];
        context->mBlocks[b].assign(static_cast<size_t>(bytes), 0);
    }
    SoftAivSetup setup{};
    std::memcpy(setup.magic, kMagic, sizeof(setup.magic));
    setup.version = kVersion;
    setup.templateWidth = context->mFeature.TemplateWidth();
    setup.templateHeight = context->mFeature.TemplateHeight();
    setup.cellSize = kCellSize;
    setup.sizeX = kCells;
    setup.sizeY = kCells;
    setup.channels = kChannels;
    setup.sigma = kSigma;
    // TakeConstants looks for this record in entry 3 of a request and for the window below in
    // entry 4, and rejects a record that disagrees with this context.
    std::memcpy(context->mBlocks[2].data(), &setup, sizeof(setup));
    std::memcpy(context->mBlocks[3].data(), context->mFeature.HanningWin(), kGrid * sizeof(float));

    context->mCosineWindow.assign(kGrid, 0.0F);
    // Twice the number of values, because real and imaginary parts alternate: value i sits at 2 *
    // i and 2 * i + 1.
    context->mWindowSet.assign(2 * kFeatureFloats, 0.0F);
    context->mModelSet.assign(2 * kFeatureFloats, 0.0F);
    context->mKernel.assign(2 * kGrid, 0.0F);
    context->mSpecA.assign(2 * kGrid, 0.0F);
    context->mSpecB.assign(2 * kGrid, 0.0F);
    context->mWork.assign(2 * kGrid, 0.0F);
    context->mCorrSum.assign(kGrid, 0.0F);
    return context;
}

SoftAivContext::~SoftAivContext()
{
    mFeature.Destroy();
}

void SoftAivContext::CopyBuffersTo(TKAivBuffer (&buffers)[TK_AIV_BUFFER_NUM]) const
{
    for (int b = 0; b < TK_AIV_BUFFER_NUM; ++b) {
        buffers[b] = Buffer(b);
    }
}

// The address points into a block the context owns, so it is good only while the context lives. An
// index out of range gives an empty buffer.
TKAivBuffer SoftAivContext::Buffer(int index) const
{
    TKAivBuffer buffer{};
    if (index < 0 || index >= TK_AIV_BUFFER_NUM) {
        return buffer;
    }
    // The blocks are the host's memory: the tracker writes into them.
    buffer.addr = const_cast<uint8_t *>(mBlocks[index].data());
    buffer.size = static_cast<int32_t>(mBlocks[index].size());
    return buffer;
}

// Keeps only the pointer, so the reason must outlive the call, as string literals do. The checks
// below set mLastError without counting; the failure is counted here, once per refused request.
int SoftAivContext::Fail(const char *reason)
{
    ++mFailures;
    mLastError = reason;
    return -1;
}

// Reads entries 0 to 18 without looking at the size of the list, which AivProcess must have
// checked. A value must have its exact length, while a block may be longer than its rule.
bool SoftAivContext::CheckList(const std::vector<AivParam> &list)
{
    for (int32_t e = 0; e < kEntries; ++e) {
        const AivParam &entry = list[e];
        const EntryRule &rule = kRules[e];
        if (entry.kind != rule.kind || entry.addr == nullptr) {
            mLastError = "an entry has the wrong kind or no address";
            return false;
        }
        if (rule.kind == kValueKind) {
            if (entry.length != rule.bytes) {
                mLastError = "a value entry has the wrong length";
                return false;
            }
        } else if (entry.length < rule.bytes || entry.capacity < entry.length) {
            mLastError = "a block is shorter than its content or its capacity smaller than its length";
            return false;
        }
    }
    return true;
}

bool SoftAivContext::TakeConstants(const std::vector<AivParam> &list)
{
    SoftAivSetup setup;
    std::memcpy(&setup, list[3].addr, sizeof(setup));
    // Everything but sigma must equal this context's own set-up; sigma may be any finite positive
    // number. Written as !(sigma > 0), the test also refuses NaN. Nothing is stored before it
    // passes, so a refused record leaves the earlier constants in force.
    if (std::memcmp(setup.magic, kMagic, sizeof(setup.magic)) != 0 || setup.version != kVersion ||
        setup.templateWidth != mFeature.TemplateWidth() || setup.templateHeight != mFeature.TemplateHeight() ||
        setup.cellSize != kCellSize || setup.sizeX != kCells || setup.sizeY != kCells || setup.channels != kChannels ||
        !(setup.sigma > 0.0F) || !std::isfinite(setup.sigma)) {
        mLastError = "the set-up record of constant block 2 does not match this accelerator";
        return false;
    }
    mSigma = setup.sigma;
    std::memcpy(mCosineWindow.data(), list[4].addr, kGrid * sizeof(float));
    mConstantsTaken = true;
    return true;
}

bool SoftAivContext::CheckCrop(const std::vector<AivParam> &list, int trial)
{
    int32_t crop[kCropValues];
    std::memcpy(crop, list[kCropEntries[trial]].addr, sizeof(crop));
    const int32_t frameHeight = crop[0];
    const int32_t frameWidth = crop[1];
    // Height comes before width in the descriptor. A 320 x 240 frame needs 115200 bytes of entry
    // 7, the block whose length CheckList leaves open.
    if (frameWidth < 1 || frameHeight < 1 || int64_t{frameWidth} * frameHeight * 3 / 2 > list[7].length) {
        mLastError = "a descriptor's frame does not fit the frame copy";
        return false;
    }
    if (crop[2] != mFeature.TemplateHeight() || crop[3] != mFeature.TemplateWidth()) {
        mLastError = "a descriptor's template is not the accelerator's";
        return false;
    }
    return true;
}

// Leaves the windowed features of one trial in mWindowSet and returns their norm. The next call
// overwrites them, so the kernel must be computed in between.
float SoftAivContext::Window(const std::vector<AivParam> &list, int trial, int32_t isGray)
{
    int32_t crop[kCropValues];
    std::memcpy(crop, list[kCropEntries[trial]].addr, sizeof(crop));
    Tracking::TrackerInput input;
    input.height = crop[0];
    input.width = crop[1];
    input.imageData = static_cast<uint8_t *>(list[7].addr);
    input.streamType = isGray != 0 ? kLumaOnlyStream : 0;
    const Tracking::CropRoi src{crop[4], crop[5], crop[6], crop[7]};
    const Tracking::CropRoi dst{crop[8], crop[9], crop[10], crop[11]};
    const float ratio = Read<float>(list[kRatioEntries[trial]]);
    return mFeature.GetFeaturesOfCrop(input, src, dst, ratio, mCosineWindow.data(), mWindowSet.data());
}

int SoftAivContext::AivProcess(int requestCode, std::vector<AivParam> *params)
{
    ++mRequests;
    if (requestCode != kRequestCode) {
        return Fail("the request code is not 4");
    }
    if (params == nullptr || params->size() != static_cast<size_t>(kEntries)) {
        return Fail("the list does not hold 19 entries");
    }
    const std::vector<AivParam> &list = *params;
    if (!CheckList(list)) {
        return Fail(mLastError);
    }
    bool refresh = false;
    // A mark on any of the four constant blocks makes TakeConstants read both entries 3 and 4
    // again.
    for (int32_t e = 1; e <= 4; ++e) {
        refresh = refresh || list[e].refresh != 0;
    }
    if (refresh && !TakeConstants(list)) {
        return Fail(mLastError);
    }
    if (!mConstantsTaken) {
        return Fail("the constant blocks were never marked for refresh");
    }

    const int32_t updateFlag = Read<int32_t>(list[6]);
    const int32_t isGray = Read<int32_t>(list[18]);
    if (updateFlag != 0 && updateFlag != 1) {
        return Fail("the update flag is neither 0 nor 1");
    }
    // Built after TakeConstants, so that a sigma refreshed by this request already counts.
    const Tracking::GaussianKernelGrid grid{kCells, kCells, kChannels, kCells, mSigma};
    const Tracking::GaussianKernelScratch scratch{mSpecA.data(), mSpecB.data(), mWork.data(), mCorrSum.data()};

    // Every descriptor is checked before any output is written.
    const int trials = updateFlag == 1 ? 3 : 1;
    // A bad third descriptor therefore leaves the first two kernel outputs untouched. With flag 0
    // the descriptors in entries 10 and 12 are not looked at.
    for (int t = 0; t < trials; ++t) {
        if (!CheckCrop(list, t)) {
            return Fail(mLastError);
        }
    }

    // Flag 0 correlates the crop with itself: the features go to entry 17 and their kernel to
    // entry 14.
    if (updateFlag == 0) {
        const float norm = Window(list, 0, isGray);
        uint8_t *features = static_cast<uint8_t *>(list[17].addr);
        for (int32_t i = 0; i < kFeatureFloats; ++i) {
            // Takes the real parts only, packing float 2 * i of the set into float i of the
            // output.
            std::memcpy(features + 4 * i, &mWindowSet[2 * i], 4);
        }
        Tracking::GaussianKernelSpectrum(mWindowSet.data(), mWindowSet.data(), norm, norm, grid, scratch,
                                         mKernel.data());
        std::memcpy(list[14].addr, mKernel.data(), kKernelBytes);
        return 0;
    }

    const float modelNorm = Read<float>(list[5]);
    const uint8_t *model = static_cast<const uint8_t *>(list[0].addr);
    // Flag 1 compares each crop with the model in entry 0, packed as entry 17 is; it is spread out
    // again with zero imaginary parts. This happens once for all three trials, so the kernel call
    // must leave mModelSet unchanged.
    for (int32_t i = 0; i < kFeatureFloats; ++i) {
        std::memcpy(&mModelSet[2 * i], model + 4 * i, 4);
        mModelSet[2 * i + 1] = 0.0F;
    }
    for (int t = 0; t < trials; ++t) {
        const float norm = Window(list, t, isGray);
        Tracking::GaussianKernelSpectrum(mWindowSet.data(), mModelSet.data(), norm, modelNorm, grid, scratch,
                                         mKernel.data());
        // Copied out within the loop because the next trial reuses mKernel.
        std::memcpy(list[kKernelEntries[t]].addr, mKernel.data(), kKernelBytes);
    }
    return 0;
}

} // namespace SoftAiv
