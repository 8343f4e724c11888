// VoTracker on the host's accelerator: the request list, one request per
// frame for the three trial windows and one per model update. The tracker's
// own logic (label, coefficients, peak search, scale choice, gates and box
// arithmetic) stays here and is shared with the plain operations.
#include <chrono>
#include <cstring>

#include "kcf/tracker/aiv_request.h"
#include "kcf/tracker/vo_tracker.h"
#include "safe_c.h"
#include "vo_log.h"

namespace Tracking {
namespace {

constexpr int kAivRequest = 4;
constexpr int32_t kLumaOnlyStream = 24;
constexpr int32_t kNoBuffer = -1;
constexpr int32_t kFrameRole = 7;
constexpr int32_t kInputKind = 0;
constexpr int32_t kOutputKind = 1;
constexpr int32_t kValueKind = 2;
constexpr int32_t kCropBytes = 48;
constexpr int32_t kKernelBytes = 24 * 24 * 2 * 4;
constexpr int32_t kFeatureFloats = 22 * 24 * 24;
constexpr int32_t kFeatureBytes = kFeatureFloats * 4;
// Roles of the model, of the constant blocks and of the three crop descriptors.
constexpr int32_t kModelRole = 0;
constexpr int32_t kFirstConstantRole = 1;
constexpr int32_t kLastConstantRole = 4;
constexpr int32_t kCropRoles[3] = {8, 10, 12};

// What keeps the accelerator from serving an operation. A run of the same
// fault is told once; a missing or short block is told per block.
enum AivFault : int {
    kNoContext = 1,
    kNoList,
    kListLength,
    kRequestRefused,
    kRequestThrew,
    kRequestResizedList,
    kMissingBlock = 100,
    kShortBlock = 200,
};

struct AivRole {
    int32_t buffer; // index into TrackerInput::aivBuffers, or kNoBuffer for a value of the tracker
    int32_t length; // bytes; the frame's length follows the frame size
    int32_t kind;
    int32_t refresh;
};

constexpr AivRole kRoles[19] = {
    {5, kFeatureBytes, kInputKind, 1},   // model features
    {0, 52224, kInputKind, 1},           // constant data
    {1, 52224, kInputKind, 1},           // constant data
    {2, 256, kInputKind, 1},             // constant data
    {3, 2304, kInputKind, 1},            // constant data
    {kNoBuffer, 4, kValueKind, 0},       // model norm
    {kNoBuffer, 4, kValueKind, 0},       // update flag
    {4, 0, kInputKind, 1},               // frame copy
    {6, kCropBytes, kInputKind, 1},      // crop, scale 1
    {kNoBuffer, 8, kValueKind, 0},       // ratio, scale 1
    {7, kCropBytes, kInputKind, 1},      // crop, scale 0.926
    {kNoBuffer, 8, kValueKind, 0},       // ratio, scale 0.926
    {8, kCropBytes, kInputKind, 1},      // crop, scale 1.08
    {kNoBuffer, 8, kValueKind, 0},       // ratio, scale 1.08
    {9, kKernelBytes, kOutputKind, 0},   // kernel spectrum, scale 1
    {10, kKernelBytes, kOutputKind, 0},  // kernel spectrum, scale 0.926
    {11, kKernelBytes, kOutputKind, 0},  // kernel spectrum, scale 1.08
    {12, kFeatureBytes, kOutputKind, 0}, // window features
    {kNoBuffer, 4, kValueKind, 0},       // grey flag
};

int64_t FrameBytes(const TrackerInput &input)
{
    if (input.width <= 0 || input.height <= 0) {
        return 0;
    }
    return int64_t{input.width} * int64_t{input.height} * 3 / 2;
}

int32_t ClampLength(int64_t bytes)
{
    return bytes > INT32_MAX ? INT32_MAX : static_cast<int32_t>(bytes);
}

} // namespace

bool VoTracker::AivUsable(const TrackerInput &input, const char *operation)
{
    // A host that hands the same unusable context or blocks on every frame
    // hears of it once per run; the kind tells the faults and blocks apart.
    if (!input.aivContext) {
        if (mAivRefusals.Failed(kNoContext)) {
            VO_LOGE("%s, aiv context is empty", operation);
        }
        return false;
    }
    // A list the host left at another length in an earlier request was
    // given its length back then; only a list that could not be is refused.
    if (!RestoreAivListLength(mAivParams, static_cast<size_t>(kAivParamCount))) {
        if (mAivRefusals.Failed(kListLength)) {
            VO_LOGE("%s, aiv param list has %d entries, expected %d", operation, static_cast<int>(mAivParams.size()),
                    kAivParamCount);
        }
        return false;
    }
    // The request goes out with this input's blocks (the list follows them),
    // so they are what must hold the request.
    for (int32_t role = 0; role < kAivParamCount; ++role) {
        const int32_t buffer = kRoles[role].buffer;
        if (buffer == kNoBuffer) {
            continue;
        }
        const TKAivBuffer &block = input.aivBuffers[buffer];
        const int64_t need = role == kFrameRole ? FrameBytes(input) : int64_t{kRoles[role].length};
        if (block.addr == nullptr) {
            if (mAivRefusals.Failed(kMissingBlock + buffer)) {
                VO_LOGE("%s, aiv buffer %d is missing", operation, buffer);
            }
            return false;
        }
        if (int64_t{block.size} < need) {
            if (mAivRefusals.Failed(kShortBlock + buffer)) {
                VO_LOGE("%s, aiv buffer %d holds %d bytes, needs %lld", operation, buffer, block.size,
                        static_cast<long long>(need));
            }
            return false;
        }
    }
    const int64_t refused = mAivRefusals.Cleared();
    if (refused > 0) {
        VO_LOGW("aiv context and blocks usable again after %lld refused requests", static_cast<long long>(refused));
    }
    return true;
}

bool VoTracker::AivBlocksChanged(const TrackerInput &input) const
{
    if (input.aivContext.get() != mAivListContext) {
        return true;
    }
    for (int32_t role = 0; role < kAivParamCount; ++role) {
        const int32_t buffer = kRoles[role].buffer;
        if (buffer == kNoBuffer) {
            continue;
        }
        const AivParam &entry = mAivParams[role];
        if (entry.addr != input.aivBuffers[buffer].addr || entry.capacity != input.aivBuffers[buffer].size) {
            return true;
        }
    }
    return false;
}

void VoTracker::InitAivParam(TrackerInput &input)
{
    void *values[kAivParamCount] = {};
    values[5] = &mModelNorm;
    values[6] = &mUpdateFlag;
    values[9] = &mRatio1;
    values[11] = &mRatio2;
    values[13] = &mRatio3;
    values[18] = &mIsGray;
    for (int32_t role = 0; role < kAivParamCount; ++role) {
        const AivRole &roleInfo = kRoles[role];
        AivParam &entry = mAivParams[role];
        if (roleInfo.buffer == kNoBuffer) {
            entry.addr = values[role];
            entry.capacity = 0;
        } else {
            entry.addr = input.aivBuffers[roleInfo.buffer].addr;
            entry.capacity = input.aivBuffers[roleInfo.buffer].size;
        }
        entry.length = role == kFrameRole ? ClampLength(FrameBytes(input)) : roleInfo.length;
        entry.kind = roleInfo.kind;
        entry.refresh = roleInfo.refresh;
    }
}

void VoTracker::PrepareAivParam(TrackerInput &input)
{
    // The host may free its blocks once it hands in others (a new resolution
    // or camera): the list is built again from the blocks of this frame, and
    // the new blocks' constant content is sent with its first request. A
    // tracker life without a list yet has no context, so it builds one too.
    if (mAivListStale || AivBlocksChanged(input)) {
        if (mAivListContext != nullptr && !mAivListStale) {
            VO_LOGI("aiv blocks or context changed, request list built again");
        }
        InitAivParam(input);
        mAivListContext = input.aivContext.get();
        mAivListStale = false;
    }
}

void VoTracker::WriteAivCrop(const TrackerInput &input, int32_t trial)
{
    AivRatioSlot *ratios[3] = {&mRatio1, &mRatio2, &mRatio3};
    TrackerFrame frame{mFeature->TemplateWidth(), mFeature->TemplateHeight(),
                       input.streamType == kLumaOnlyStream ? 1 : 3, nullptr};
    mFeature->CropResizeYuv2rgbAccAiv(input, mPaddedRoi, frame, mAivCrops[trial], ratios[trial]->ratio);
    // Descriptors are written through a copy: a host block need not be aligned for int32.
    WriteAivBlock(kCropRoles[trial], mAivCrops[trial], kCropBytes);
}

AivParam *VoTracker::AivEntry(int32_t role)
{
    // The host may change the list during a request: every access checks
    // the entry as it stands now.
    const size_t position = static_cast<size_t>(role);
    return position < mAivParams.size() ? &mAivParams[position] : nullptr;
}

void VoTracker::WriteAivBlock(int32_t role, const void *data, int32_t bytes)
{
    const AivParam *entry = AivEntry(role);
    if (entry == nullptr ||
        memcpy_s(entry->addr, static_cast<rsize_t>(entry->capacity), data, static_cast<rsize_t>(bytes)) != 0) {
        VO_LOGE("memcpy failed");
    }
}

void VoTracker::CopyModelToAiv()
{
    const AivParam *entry = AivEntry(kModelRole);
    if (entry == nullptr || entry->addr == nullptr || entry->capacity < kFeatureBytes) {
        VO_LOGE("memcpy failed");
        return;
    }
    // Real parts only, one float after the other.
    uint8_t *out = static_cast<uint8_t *>(entry->addr);
    for (int32_t i = 0; i < kFeatureFloats; ++i) {
        std::memcpy(out + 4 * i, &mModelFeatures[2 * i], 4);
    }
}

void VoTracker::CopyFrameToAiv(const TrackerInput &input)
{
    AivParam *entry = AivEntry(kFrameRole);
    const int32_t bytes = ClampLength(FrameBytes(input));
    if (entry != nullptr) {
        entry->length = bytes;
    }
    WriteAivBlock(kFrameRole, input.imageData, bytes);
}

bool VoTracker::RequestAiv(const TrackerInput &input, int32_t updateFlag, int32_t trials, bool spaced)
{
    mUpdateFlag = updateFlag;
    mIsGray = input.streamType == kLumaOnlyStream ? 1 : 0;
    const AivRequestOutcome outcome = SendAivRequest(*input.aivContext, kAivRequest, mAivParams);
    if (outcome.fault == AivRequestFault::kNone) {
        // The accelerator has taken the constant blocks; until they change
        // they are not sent again. After a failed request they go with the next one.
        for (int32_t role = kFirstConstantRole; role <= kLastConstantRole; ++role) {
            AivParam *entry = AivEntry(role);
            if (entry != nullptr) {
                entry->refresh = 0;
            }
        }
        const int64_t failed = mAivFailures.Cleared();
        if (failed > 0) {
            VO_LOGW("aiv requests served again after %lld calls tracked on the processor",
                    static_cast<long long>(failed));
        }
        return true;
    }
    // The blocks hold nothing this frame asked for: the caller does the work
    // on the processor.
    if (outcome.fault == AivRequestFault::kRefused) {
        if (mAivFailures.Failed(kRequestRefused)) {
            VO_LOGE("aiv process update_flag = %d failed", updateFlag);
            LogAivCrops(trials, spaced);
        }
        return false;
    }
    // A context that threw or changed the list's length may have left any
    // entry changed: the list is built anew for the next request.
    mAivListStale = true;
    if (outcome.fault == AivRequestFault::kThrew) {
        if (mAivFailures.Failed(kRequestThrew)) {
            VO_LOGE("aiv process update_flag = %d threw an exception, taken as a failed request", updateFlag);
        }
    } else if (mAivFailures.Failed(kRequestResizedList)) {
        VO_LOGE("aiv process update_flag = %d left the request list with %d entries, expected %d", updateFlag,
                static_cast<int>(outcome.entriesAfter), kAivParamCount);
    }
    return false;
}

void VoTracker::LogAivCrops(int32_t trials, bool spaced) const
{
    const int32_t *a = mAivCrops[0];
    const int32_t *b = mAivCrops[1];
    const int32_t *c = mAivCrops[2];
    if (trials == 1) {
        VO_LOGE("src[%d, %d], srcRoi1[%d, %d, %d, %d], distRoi1[%d, %d, %d, %d], ratio1[%f]", a[0], a[1], a[4], a[5],
                a[6], a[7], a[8], a[9], a[10], a[11], mRatio1.ratio);
    } else if (spaced) {
        VO_LOGE("src[%d, %d], srcRoi1[%d, %d, %d, %d], distRoi1[%d, %d, %d, %d], srcRoi2[%d, %d, %d, %d], "
                "distRoi2[%d, %d, %d, %d], srcRoi3[%d, %d, %d, %d], distRoi3[%d, %d, %d, %d], ratio1[%f], "
                "ratio2[%f], ratio3[%f]",
                a[0], a[1], a[4], a[5], a[6], a[7], a[8], a[9], a[10], a[11], b[4], b[5], b[6], b[7], b[8], b[9], b[10],
                b[11], c[4], c[5], c[6], c[7], c[8], c[9], c[10], c[11], mRatio1.ratio, mRatio2.ratio, mRatio3.ratio);
    } else {
        VO_LOGE("src[%d, %d], srcRoi1[%d, %d, %d, %d], distRoi1[%d, %d, %d, %d], srcRoi2[%d, %d, %d, %d], "
                "distRoi2[%d,%d,%d,%d], srcRoi3[%d,%d,%d,%d], distRoi3[%d,%d,%d,%d], ratio1[%f], ratio2[%f], "
                "ratio3[%f]",
                a[0], a[1], a[4], a[5], a[6], a[7], a[8], a[9], a[10], a[11], b[4], b[5], b[6], b[7], b[8], b[9], b[10],
                b[11], c[4], c[5], c[6], c[7], c[8], c[9], c[10], c[11], mRatio1.ratio, mRatio2.ratio, mRatio3.ratio);
    }
}

void VoTracker::ReadAivKernel(int32_t role)
{
    const AivParam *entry = AivEntry(role);
    if (entry == nullptr || entry->addr == nullptr || entry->capacity < kKernelBytes ||
        memcpy_s(mKernelFreq, kKernelBytes, entry->addr, kKernelBytes) != 0) {
        VO_LOGE("memcpy failed");
    }
}

float VoTracker::ReadAivFeatures(float *set)
{
    const AivParam *entry = AivEntry(kAivFeatures);
    float sum = 0.0F;
    if (entry == nullptr || entry->addr == nullptr || entry->capacity < kFeatureBytes) {
        VO_LOGE("memcpy failed");
        for (int32_t i = 0; i < kFeatureFloats; ++i) {
            sum += set[2 * i] * set[2 * i];
        }
        return sum;
    }
    const uint8_t *in = static_cast<const uint8_t *>(entry->addr);
    for (int32_t i = 0; i < kFeatureFloats; ++i) {
        float v;
        std::memcpy(&v, in + 4 * i, 4);
        set[2 * i] = v;
        set[2 * i + 1] = 0.0F;
        sum += v * v;
    }
    return sum;
}

float VoTracker::InitAiv(TrackerInput input, TKRect &box)
{
    if (!Ready()) {
        return 0.0F;
    }
    // What the accelerator cannot do, the processor does: the model is the same either way.
    return InitWith(input, box, AivUsable(input, "InitAiv"));
}

void VoTracker::InitTrainAiv(TrackerInput input)
{
    VO_LOGI("enter init_train_aiv");
    PrepareAivParam(input);
    SetPaddedRoi(input.padding);
    WriteAivCrop(input, 0);
    CopyFrameToAiv(input);
    if (!RequestAiv(input, 0, 1, false)) {
        InitTrain(input);
        return;
    }
    ReadAivKernel(kAivKernel);
    mModelNorm = ReadAivFeatures(mModelFeatures);
    mModelSpectraFresh = false;
    SolveFilter();
    VO_LOGI("fin InitTrainAiv");
}

float VoTracker::UpdateAiv(TrackerInput input, TKRect &box)
{
    if (!Ready()) {
        return 0.0F;
    }
    if (!AivUsable(input, "UpdateAiv")) {
        return Update(input, box);
    }
    const bool timed = Platform::LogEnabled(Platform::LogLevel::Info);
    std::chrono::steady_clock::time_point startTime;
    if (timed) {
        startTime = std::chrono::steady_clock::now();
    }
    mFrameCnt += 1;
    PrepareAivParam(input);

    const TrackingRoi start = mRoi;
    float w = start.width;
    float h = start.height;
    // All three trial windows go out in the one request of the frame.
    const float paddings[3] = {input.padding, input.padding * kTrialFactors[0], input.padding * kTrialFactors[1]};
    for (int32_t trial = 0; trial < 3; ++trial) {
        SetPaddedRoi(paddings[trial]);
        WriteAivCrop(input, trial);
    }
    CopyModelToAiv();
    CopyFrameToAiv(input);
    if (!RequestAiv(input, 1, 3, false)) {
        // Nothing of the model has changed yet: the frame is tracked as a whole on the processor.
        mFrameCnt -= 1;
        return Update(input, box);
    }

    ReadAivKernel(kAivKernel);
    TrackingResult detection = {{0.0F, 0.0F}, 0.0F, 0.0F};
    detection.peak = DetectAiv(detection.apce, detection.offset);
    if (WantsScaleSearch(detection, input)) {
        MultiscaleDetectAiv(input, detection, w, h);
    }
    PlaceAndLearn(input, start, detection, w, h, PlaceMode{false, true}, box);

    if (timed) {
        const auto elapsed = std::chrono::steady_clock::now() - startTime;
        const unsigned long long us =
            static_cast<unsigned long long>(std::chrono::duration_cast<std::chrono::microseconds>(elapsed).count());
        VO_LOGI("tracking aiv total process time elapse(%lluus)", us);
    }
    VO_LOGI("fin UpdateAiv, result[%d, %d, %d, %d], confidence = %f", box.x, box.y, box.width, box.height, mConfidence);
    return mConfidence;
}

void VoTracker::MultiscaleDetectAiv(TrackerInput input, TrackingResult &result, float &width, float &height)
{
    VO_LOGI("enter MultiscaleDetectAiv");
    ScaleSearch(input, result, width, height, true);
}

void VoTracker::UpdateTrackingModelAiv(const TKRect &box, TrackerInput input)
{
    if (ShouldLearn(box, input)) {
        UpdateTrainAiv(input);
    }
}

void VoTracker::UpdateTrainAiv(TrackerInput input)
{
    VO_LOGI("enter update_train_aiv");
    SetPaddedRoi(input.padding);
    WriteAivCrop(input, 0);
    // The frame copy of this frame's first request is still in place.
    if (!RequestAiv(input, 0, 1, false)) {
        UpdateTrain(input);
        return;
    }
    ReadAivKernel(kAivKernel);
    ReadAivFeatures(mPatchFeatures);
    LearnFromKernel(LearnRate(input));
}

float VoTracker::InitThenUpdateAiv(TrackerInput input, TKRect &box)
{
    if (!Ready()) {
        return 0.0F;
    }
    // The list comes from an earlier InitAiv or UpdateAiv.
    if (mAivListContext == nullptr) {
        if (mAivRefusals.Failed(kNoList)) {
            VO_LOGE("InitThenUpdateAiv, aiv param list is not built");
        }
        return InitThenUpdate(input, box);
    }
    if (!AivUsable(input, "InitThenUpdateAiv")) {
        return InitThenUpdate(input, box);
    }
    PrepareAivParam(input);
    CopyModelToAiv();
    CopyFrameToAiv(input);

    const TrackingRoi start = mRoi;
    SetPaddedRoi(input.padding);
    WriteAivCrop(input, 0);
    // One window only: the other two descriptors repeat the first.
    for (int32_t trial = 1; trial < 3; ++trial) {
        if (memcpy_s(mAivCrops[trial], sizeof(mAivCrops[trial]), mAivCrops[0], kCropBytes) != 0) {
            VO_LOGE("memcpy failed");
        }
        WriteAivBlock(kCropRoles[trial], mAivCrops[0], kCropBytes);
    }
    mRatio2 = mRatio1;
    mRatio3 = mRatio1;
    if (!RequestAiv(input, 1, 3, true)) {
        return InitThenUpdate(input, box);
    }

    ReadAivKernel(kAivKernel);
    mResult = TrackingResult{{0.0F, 0.0F}, 0.0F, 0.0F};
    mResult.peak = DetectAiv(mResult.apce, mResult.offset);
    PlaceAndLearn(input, start, mResult, start.width, start.height, PlaceMode{true, true}, box);
    VO_LOGD("roi[%d %d %d %d], whRatio=%f", box.x, box.y, box.width, box.height, mWhRatio);
    return mConfidence;
}

} // namespace Tracking
