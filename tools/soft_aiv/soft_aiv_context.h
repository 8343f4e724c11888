// A software stand-in for the camera host's accelerator: the context object a
// host hands the library in TKParamIn.aivContext, with the 13 memory blocks of
// TKParamIn.aivBuffers. It serves the host tools and the tests; it is not part
// of libVoTracking.so.
//
// AivProcess takes request code 4 and the tracker's list of 19 entries and
// reads and writes only the blocks and values the list points at:
//  - update flag 1: for each of the three crop descriptors (entries 8, 10, 12)
//    and ratios (9, 11, 13) it resamples the window out of the frame copy
//    (entry 7), computes the 22 FHOG channels times the cosine window, and
//    writes the spectrum of their Gaussian kernel correlation with the model
//    features (entry 0, norm entry 5) into entries 14, 15, 16;
//  - update flag 0: for descriptor 1 and ratio 1 only, it writes the window's
//    features into entry 17 and the spectrum of their kernel correlation with
//    themselves into entry 14.
// Entry 18 selects one luma channel instead of RGB. Spectra are 24 x 24
// interleaved (re, im) floats; features are 22 planes of 24 x 24 floats.
// The pixel, FHOG and kernel arithmetic is the library's own, so the results
// equal those of the tracker's plain operations bit for bit.
//
// Constant blocks (entries 1 to 4, TKAivBuffer 0 to 3), filled by Create and
// taken into the accelerator whenever a request marks one of them for refresh;
// a request before the first such one fails:
//  - block 0 (52224 bytes) and block 1 (52224 bytes): zeros; this accelerator
//    keeps nothing there and only checks they are present at their length.
//  - block 2 (256 bytes): the set-up record SoftAivSetup below: magic
//    "SOFTAIV", version 1, template 104 x 104 pixels, cell 4, grid 24 x 24,
//    22 channels and the kernel width 0.6; a record that does not match the
//    accelerator's geometry fails the request.
//  - block 3 (2304 bytes): the 24 x 24 cosine window (576 floats, row-major)
//    the feature channels are multiplied by.
//
// A malformed request (wrong code, list size, kinds, lengths or capacities, a
// descriptor whose frame does not fit the frame copy, an unknown flag)
// returns -1 without touching an output block; LastError() says why.
#ifndef TOOLS_SOFT_AIV_SOFT_AIV_CONTEXT_H
#define TOOLS_SOFT_AIV_SOFT_AIV_CONTEXT_H

#include <cstdint>
#include <memory>
#include <vector>

#include "kcf/features/vo_tracker_feature.h"
#include "vo_tracking.h"

namespace SoftAiv {

constexpr int kRequestCode = 4;

struct SoftAivSetup {
    char magic[8];
    int32_t version;
    int32_t templateWidth;
    int32_t templateHeight;
    int32_t cellSize;
    int32_t sizeX;
    int32_t sizeY;
    int32_t channels;
    float sigma;
};

class SoftAivContext : public TKAivContext {
public:
    // Blocks for frames of up to maxWidth x maxHeight pixels; null when the
    // size is not positive or the feature extractor cannot be made.
    static std::shared_ptr<SoftAivContext> Create(int32_t maxWidth, int32_t maxHeight);
    ~SoftAivContext() override;
    SoftAivContext(const SoftAivContext &) = delete;
    SoftAivContext &operator=(const SoftAivContext &) = delete;

    int AivProcess(int requestCode, std::vector<AivParam> *params) override;

    // The blocks in TKParamIn.aivBuffers order.
    void CopyBuffersTo(TKAivBuffer (&buffers)[TK_AIV_BUFFER_NUM]) const;
    TKAivBuffer Buffer(int index) const;

    int64_t Requests() const { return mRequests; }
    int64_t Failures() const { return mFailures; }
    // Why the last failed request failed; empty before any failure.
    const char *LastError() const { return mLastError; }

private:
    SoftAivContext() = default;
    int Fail(const char *reason);
    bool CheckList(const std::vector<AivParam> &list);
    bool TakeConstants(const std::vector<AivParam> &list);
    bool CheckCrop(const std::vector<AivParam> &list, int trial);
    // Features of one window into mWindowSet; their sum of squares.
    float Window(const std::vector<AivParam> &list, int trial, int32_t isGray);

    std::vector<uint8_t> mBlocks[TK_AIV_BUFFER_NUM];
    Tracking::VoTrackerFeature mFeature;
    std::vector<float> mCosineWindow;
    std::vector<float> mWindowSet;
    std::vector<float> mModelSet;
    std::vector<float> mKernel;
    std::vector<float> mSpecA;
    std::vector<float> mSpecB;
    std::vector<float> mWork;
    std::vector<float> mCorrSum;
    float mSigma = 0.0F;
    bool mConstantsTaken = false;
    int64_t mRequests = 0;
    int64_t mFailures = 0;
    const char *mLastError = "";
};

} // namespace SoftAiv

#endif // TOOLS_SOFT_AIV_SOFT_AIV_CONTEXT_H
