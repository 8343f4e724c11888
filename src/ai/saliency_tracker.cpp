#include "ai/saliency_tracker.h"

#include <cmath>

#include "ai/ai_model_load.h"
#include "device_dir.h"
#include "inference/ai_model_manager_proxy.h"
#include "safe_c.h"
#include "tracker/tracker_singleton.h"
#include "utils/ai_tk_utils.h"
#include "utils/tk_utils.h"
#include "utils/vo_tracker_geometry.h"
#include "vo_log.h"

namespace Tracking {
namespace {

TrackerSingleton<SaliencyTracker> g_saliencyTracker("failed to new g_saliencyTracker");

constexpr const char *kModelFileName = "fear_aipp.omc";
// Init returns this fixed value, since no model run has produced a score at that point.
constexpr float kInitConfidence = 3.1F;
// Floats that PostProcess reads from each output: four edge distances per cell from output 0, one
// score per cell from output 1.
constexpr int32_t kOutputFloats[2] = {SaliencyTracker::kCellCount * 4, SaliencyTracker::kCellCount};

// Host boxes may be anywhere in the int32 range: conversions saturate instead
// of overflowing, and a value that is not a number becomes 0.
int32_t SaturateToInt(double value)
{
    if (std::isnan(value)) {
        return 0;
    }
    // Both limits are exact in double, so whatever passes the two tests fits the cast below;
    // casting a value outside the int32 range would be undefined.
    if (value >= 2147483647.0) {
        return INT32_MAX;
    }
    if (value <= -2147483648.0) {
        return INT32_MIN;
    }
    // The cast drops the fraction, which is why Update adds 0.5 to values it wants rounded.
    return static_cast<int32_t>(value);
}

// The int64_t overload next to the double one above.
using Tracking::SaturateToInt;

// Rounds down to an even number, 159 to 158. NV21 shares one chroma pair between 2 x 2 pixels, so
// an even crop start falls on a chroma boundary.
int32_t ClearBit0(int32_t value)
{
    return value & ~1;
}

// The start and size are in frame pixels, the other three in model input pixels; padLow + outSize
// + padHigh equals the side of the model input.
struct AxisCrop {
    int32_t start;
    int32_t size;
    int32_t padLow;
    int32_t padHigh;
    int32_t outSize;
};

// One axis of the crop around the `width` pixels from `lo`, widened to
// `context` pixels about their middle and resized to `side`; the part outside
// the frame becomes padding.
AxisCrop FillAxis(float lo, float width, float context, int32_t side, unsigned int frameSide)
{
    // Example for a search crop: lo 10, width 50, context 250, side 256 and a 768 pixel frame give
    // start -90, end 159 and scale 1.024. The 90 missing pixels become padLow 92, the crop is
    // start 0 and size 158, and outSize is 256 - 92 = 164.
    float start = lo - (context - width) * 0.5F;
    // The end is inclusive, like the last valid pixel index it is compared with below.
    float end = start + context - 1.0F;
    float scale = static_cast<float>(side) / AiTkUtils::ProtectFloatDivision(context);
    float last = static_cast<float>(frameSide) - 1.0F;

    int64_t padLow = ClearBit0(SaturateToInt(static_cast<double>(scale * std::fmax(-start, 0.0F))));
    int64_t padHigh = ClearBit0(SaturateToInt(static_cast<double>(scale * std::fmax(end - last, 0.0F))));
    int64_t padSum = padLow + padHigh;
    // Padding may take at most 224 pixels, shared in proportion, so a side of 256 keeps at least
    // 32 pixels of image and PostProcess can divide by outSize. Pads of 200 and 100 become 148 and
    // 74, leaving 34.
    if (padSum >= 225) {
        padLow = ClearBit0(SaturateToInt(padLow * 224 / padSum));
        padHigh = ClearBit0(SaturateToInt(padHigh * 224 / padSum));
    }
    AxisCrop crop;
    crop.start = ClearBit0(SaturateToInt(static_cast<double>(std::fmax(start, 0.0F))));
    // Both terms are even, so the size is even too. The subtraction is done in 64 bits, so extreme
    // boxes saturate instead of overflowing.
    crop.size =
        SaturateToInt(int64_t{ClearBit0(SaturateToInt(static_cast<double>(std::fmin(end, last))))} - crop.start);
    crop.padLow = SaturateToInt(padLow);
    crop.padHigh = SaturateToInt(padHigh);
    crop.outSize = SaturateToInt(int64_t{side} - padLow - padHigh);
    return crop;
}

// The service crops, resizes and pads only a crop that holds pixels and
// leaves room for them in the model input.
bool CropHoldsPixels(const AxisCrop &crop)
{
    return crop.size > 0 && crop.outSize > 0;
}

// The template input: 1.4 times the box, resized to 128.
void TemplateAxes(const SaliencyBox &box, unsigned int frameWidth, unsigned int frameHeight, AxisCrop &x, AxisCrop &y)
{
    constexpr double kContext = 1.4;
    constexpr int32_t kSide = 128;
    float width = box.x2 - box.x1 + 1.0F;
    float height = box.y2 - box.y1 + 1.0F;
    x = FillAxis(box.x1, width, static_cast<float>(static_cast<double>(width) * kContext), kSide, frameWidth);
    y = FillAxis(box.y1, height, static_cast<float>(static_cast<double>(height) * kContext), kSide, frameHeight);
}

SaliencyBox TemplateBox(const TKRect &box)
{
    SaliencyBox templateBox;
    templateBox.x1 = static_cast<float>(box.x);
    templateBox.y1 = static_cast<float>(box.y);
    templateBox.x2 = static_cast<float>(int64_t{box.x} + box.width - 1);
    templateBox.y2 = static_cast<float>(int64_t{box.y} + box.height - 1);
    templateBox.score = 1.0F;
    return templateBox;
}

// Why a frame is refused, a kind of failure of its own each.
enum FrameRefusal : int { kFrameTaken = 0, kFrameOutOfRange, kFrameOddSize };

FrameRefusal RefuseFrame(int32_t width, int32_t height)
{
    if (width > SaliencyTracker::kMaxFrameSide || height > SaliencyTracker::kMaxFrameSide || width <= 0 ||
        height <= 0) {
        return kFrameOutOfRange;
    }
    // NV21 pairs pixels in both directions: the service reads no odd side.
    return width % 2 != 0 || height % 2 != 0 ? kFrameOddSize : kFrameTaken;
}

// Stores the geometry of one crop; the colour and normalising fields keep their defaults.
// PostProcess later reads the same fields back to undo the mapping.
void WriteCrop(SaliencyAippPara &para, const AxisCrop &x, const AxisCrop &y, unsigned int frameWidth,
               unsigned int frameHeight)
{
    para.cropStartX = x.start;
    para.cropStartY = y.start;
    para.cropWidth = x.size;
    para.cropHeight = y.size;
    // The resize takes the whole crop as its input, so the scale on each axis is outSize / size.
    para.resizeInWidth = x.size;
    para.resizeInHeight = y.size;
    para.resizeOutWidth = x.outSize;
    para.resizeOutHeight = y.outSize;
    para.paddingTop = y.padLow;
    para.paddingBottom = y.padHigh;
    para.paddingLeft = x.padLow;
    para.paddingRight = x.padHigh;
    // Replaces the default 768 x 768 with the real frame size, which may change between calls.
    para.srcImageWidth = static_cast<int32_t>(frameWidth);
    para.srcImageHeight = static_cast<int32_t>(frameHeight);
    para.switches[0] = 1;
    para.switches[1] = 1;
    para.switches[2] = 1;
}

// Limits a corner to the pixel range 0 to frameSide - 1, so 770 in a 768 pixel frame becomes 767.
float ClampCorner(double value, unsigned int frameSide)
{
    float corner = static_cast<float>(value);
    if (corner < 0.0F) {
        return 0.0F;
    }
    float last = static_cast<float>(frameSide) - 1.0F;
    return corner > last ? last : corner;
}

} // namespace

// Both blocks start from the defaults once; later calls rewrite only the geometry, so the colour
// settings survive from frame to frame.
SaliencyTracker::SaliencyTracker() : mAippTemp(DefaultSaliencyAippPara()), mAippCurr(DefaultSaliencyAippPara()) {}

SaliencyTracker::~SaliencyTracker()
{
    // A Create that failed half way is undone here.
    if (mProxy != nullptr) {
        Destroy();
    }
}

SaliencyTracker *SaliencyTracker::GetInstance()
{
    return g_saliencyTracker.Acquire();
}

void SaliencyTracker::DestroyInstance()
{
    g_saliencyTracker.Release();
}

int SaliencyTracker::InstanceRefCount()
{
    return g_saliencyTracker.RefCount();
}

// Each handle goes into a member as soon as it is made, so Destroy can release what was taken when
// a later step returns -1. The tensor info comes after the load because it is asked for by the
// name of the loaded model.
int SaliencyTracker::Create()
{
    mProxy = AiModelManagerProxy::GetInstance();
    if (mProxy == nullptr) {
        VO_LOGE("AiModelManagerProxy is nullptr");
        return -1;
    }
    mModelManager = mProxy->ZEPH_ModelManager_create(nullptr);
    if (mModelManager == nullptr) {
        VO_LOGE("%s ZEPH_ModelManager_create failed!\n", "Create");
        return -1;
    }
    char modelPath[640] = {};
    if (!Platform::DevicePath(kModelFileName, modelPath, sizeof(modelPath))) {
        modelPath[0] = '\0';
    }
    if (LoadModelFile(*mProxy, mModelManager, mModelName, modelPath, "Create") != 0) {
        return -1;
    }
    mTensorInfo = mProxy->ZEPH_ModelManager_getModelTensorInfo(mModelManager, mModelName);
    if (mTensorInfo == nullptr) {
        VO_LOGE("%s ZEPH_ModelManager_getModelTensorInfo failed!\n", "Create");
        return -1;
    }
    return CreateBuffers();
}

// Makes an image buffer and a crop block for each input and a tensor for each output, and keeps
// raw pointers to the output data for PostProcess.
int SaliencyTracker::CreateBuffers()
{
    // Post-processing reads a fixed number of floats from each output: a model
    // that gives fewer is refused here rather than read past on every frame.
    if (mTensorInfo->inputCount != kInputCount || mTensorInfo->outputCount != kOutputCount ||
        mTensorInfo->outputShape == nullptr) {
        VO_LOGE("%s model has %d inputs and %d outputs, expected %d and %d", mModelName, mTensorInfo->inputCount,
                mTensorInfo->outputCount, kInputCount, kOutputCount);
        return -1;
    }
    for (int i = 0; i < kInputCount; ++i) {
        // Sized for the largest accepted frame, so smaller frames reuse the same buffer.
        mInputImage[i] = mProxy->ZEPH_ImageBuffer_create(1, kMaxFrameSide, kMaxFrameSide, 0);
        mAippPara[i] = mProxy->ZEPH_TensorAipp_create(1);
        if (mInputImage[i] == nullptr || mAippPara[i] == nullptr) {
            VO_LOGE("%s create input %d failed", mModelName, i);
            return -1;
        }
    }
    for (int i = 0; i < kOutputCount; ++i) {
        // The shapes lie in one flat array, four dimensions per output, so output 1 starts at
        // element 4.
        const int32_t *shape = mTensorInfo->outputShape + 4 * i;
        mOutputTensor[i] = mProxy->ZEPH_TensorBuffer_create(shape[0], shape[1], shape[2], shape[3]);
        if (mOutputTensor[i] == nullptr) {
            VO_LOGE("%s create output %d failed", mModelName, i);
            return -1;
        }
        float *data = static_cast<float *>(mProxy->ZEPH_TensorBuffer_getRawBuffer(mOutputTensor[i]));
        int32_t bytes = mProxy->ZEPH_TensorBuffer_getBufferSize(mOutputTensor[i]);
        if (data == nullptr || bytes < kOutputFloats[i] * static_cast<int32_t>(sizeof(float))) {
            VO_LOGE("%s output %d holds %d bytes, expected %d floats", mModelName, i, bytes, kOutputFloats[i]);
            return -1;
        }
        // The pointer belongs to the tensor and is valid only while the tensor lives, so Destroy
        // clears it as well.
        mOutputs[mOutputNum++] = data;
    }
    return 0;
}

// Releases everything through mProxy, which is therefore cleared last. Each handle is tested and
// then nulled, so this works after a partial Create, and a second call only logs.
void SaliencyTracker::Destroy()
{
    if (mProxy == nullptr) {
        VO_LOGE("proxy is nullptr, no need free more");
        return;
    }
    if (mTensorInfo != nullptr) {
        mProxy->ZEPH_ModelManager_releaseModelTensorInfo(mTensorInfo);
        mTensorInfo = nullptr;
    }
    for (int i = 0; i < kInputCount; ++i) {
        if (mInputImage[i] != nullptr) {
            mProxy->ZEPH_TensorBuffer_destroy(mInputImage[i]);
            mInputImage[i] = nullptr;
        }
    }
    for (int i = 0; i < kOutputCount; ++i) {
        if (mOutputTensor[i] != nullptr) {
            mProxy->ZEPH_TensorBuffer_destroy(mOutputTensor[i]);
            mOutputTensor[i] = nullptr;
        }
    }
    for (int i = 0; i < kInputCount; ++i) {
        if (mAippPara[i] != nullptr) {
            mProxy->ZEPH_TensorAipp_destroy(mAippPara[i]);
            mAippPara[i] = nullptr;
        }
    }
    if (mModelManager != nullptr) {
        // The model is unloaded first, because unloading needs the manager that the next call
        // destroys.
        mProxy->ZEPH_ModelManager_unloadModel(mModelManager);
        mProxy->ZEPH_ModelManager_destroy(mModelManager);
        mModelManager = nullptr;
    }
    mProxy = nullptr;
    // The stored template went with its buffers, so Update refuses to run until another Init.
    mInited = false;
    mOutputs[0] = nullptr;
    mOutputs[1] = nullptr;
    // CreateBuffers appends at this index, so it has to be back at 0 before the next Create.
    mOutputNum = 0;
}

bool SaliencyTracker::TakesFrame(int32_t width, int32_t height)
{
    return RefuseFrame(width, height) == kFrameTaken;
}

bool SaliencyTracker::TakesTarget(const TKRect &box, int32_t width, int32_t height)
{
    if (!TakesFrame(width, height) || !TkUtils::OverlapsFrame(box, width, height)) {
        return false;
    }
    // A box a few pixels wide at the right or bottom edge leaves its template
    // crop without a pixel pair.
    AxisCrop x;
    AxisCrop y;
    TemplateAxes(TemplateBox(box), static_cast<unsigned int>(width), static_cast<unsigned int>(height), x, y);
    return CropHoldsPixels(x) && CropHoldsPixels(y);
}

bool SaliencyTracker::FrameFits(const TrackerInput &input)
{
    const FrameRefusal refusal = RefuseFrame(input.width, input.height);
    if (refusal == kFrameTaken) {
        mRefusedFrames.Cleared();
        return true;
    }
    // A host keeps its stream's size: told once for the run of such frames.
    if (mRefusedFrames.Failed(refusal)) {
        if (refusal == kFrameOddSize) {
            VO_LOGE("input yuv width = %d, height = %d, odd sizes the service cannot read", input.width, input.height);
        } else {
            VO_LOGE("input yuv width = %d, height = %d, larger than the maximum preset width and height", input.width,
                    input.height);
        }
    }
    return false;
}

// The search crop around the tracked box, on a frame of another size than
// the box was found on, can lie outside the frame: the service would refuse
// it, so it is not sent.
bool SaliencyTracker::SearchFits(const TrackerInput &input)
{
    if (mAippCurr.cropWidth > 0 && mAippCurr.cropHeight > 0 && mAippCurr.resizeOutWidth > 0 &&
        mAippCurr.resizeOutHeight > 0) {
        mRefusedSearches.Cleared();
        return true;
    }
    if (mRefusedSearches.Failed(0)) {
        VO_LOGE("SaliencyTracker::Update, search crop %d x %d at (%d, %d) holds no pixel of the %dx%d frame",
                mAippCurr.cropWidth, mAippCurr.cropHeight, mAippCurr.cropStartX, mAippCurr.cropStartY, input.width,
                input.height);
    }
    return false;
}

bool SaliencyTracker::CopyFrame(const char *operation, int index, const TrackerInput &input)
{
    void *dst = nullptr;
    int32_t capacity = 0;
    if (mProxy != nullptr && mInputImage[index] != nullptr) {
        dst = mProxy->ZEPH_TensorBuffer_getRawBuffer(mInputImage[index]);
        capacity = mProxy->ZEPH_TensorBuffer_getBufferSize(mInputImage[index]);
    }
    size_t bytes = static_cast<size_t>(input.width) * static_cast<size_t>(input.height) * 3 / 2;
    if (dst == nullptr || capacity < 0 || memcpy_s(dst, static_cast<size_t>(capacity), input.imageData, bytes) != 0) {
        // A buffer the service lost or made too small stays so: told once.
        if (mCopyFailures.Failed(0)) {
            VO_LOGE("%s(%d), memcopy  error", operation, __LINE__);
        }
        return false;
    }
    return true;
}

bool SaliencyTracker::CopyAippPara(const char *operation, int index, const SaliencyAippPara &para)
{
    void *dst = nullptr;
    if (mProxy != nullptr && mAippPara[index] != nullptr) {
        dst = mProxy->ZEPH_TensorAipp_getRawBuffer(mAippPara[index]);
    }
    if (dst == nullptr || memcpy_s(dst, kZephAippParaSize, &para, sizeof(para)) != 0) {
        if (mCopyFailures.Failed(1)) {
            VO_LOGE("%s(%d), memcopy  error", operation, __LINE__);
        }
        return false;
    }
    return true;
}

float SaliencyTracker::Init(TrackerInput input, TKRect &box)
{
    if (!FrameFits(input)) {
        return 0.0F;
    }
    // A template crop around a box without size, or off the frame, is one the
    // service refuses on every later run: refused here, once.
    if (!TakesTarget(box, input.width, input.height)) {
        VO_LOGE("SaliencyTracker::Init, invalid box[%d, %d, %d, %d]", box.x, box.y, box.width, box.height);
        return 0.0F;
    }
    // From here the template frame and block are overwritten: a copy that
    // fails leaves no template to search for, old or new.
    if (!CopyFrame("Init", kTemplate, input)) {
        mInited = false;
        return 0.0F;
    }
    SetAippTemp(TemplateBox(box), static_cast<unsigned int>(input.width), static_cast<unsigned int>(input.height));
    if (!CopyAippPara("Init", kTemplate, mAippTemp)) {
        mInited = false;
        return 0.0F;
    }
    mCopyFailures.Cleared();
    mHasLast = false;
    mInited = true;
    return kInitConfidence;
}

// Does not call Init itself, so a template must already be stored.
float SaliencyTracker::InitThenUpdate(TrackerInput input, TKRect &box)
{
    return Update(input, box);
}

float SaliencyTracker::Update(TrackerInput input, TKRect &box)
{
    // Until an Init has stored a template there is nothing to search for.
    if (!mInited) {
        VO_LOGE("Tracker not inited.");
        return 0.0F;
    }
    // The image buffers hold 768 x 768: a larger frame is refused as Init refuses it.
    if (!FrameFits(input)) {
        return 0.0F;
    }
    unsigned int width = static_cast<unsigned int>(input.width);
    unsigned int height = static_cast<unsigned int>(input.height);
    SetAippCurr(width, height);
    if (!SearchFits(input) || !CopyFrame("Update", kCurrent, input) || !CopyAippPara("Update", kCurrent, mAippCurr)) {
        return 0.0F;
    }
    mCopyFailures.Cleared();

    int ret = -1;
    if (mProxy != nullptr) {
        ret = mProxy->ZEPH_ModelManager_runAippModel(mModelManager, mInputImage, mAippPara, kInputCount, mOutputTensor,
                                                     kOutputCount, 1000, mModelName);
    }
    if (ret != 0) {
        // A crop the service refuses is refused on every frame until the target moves.
        if (mRunFailures.Failed(ret)) {
            VO_LOGE("aippmodel run failed, ret = %d", ret);
        }
        return 0.0F;
    }
    const int64_t failedRuns = mRunFailures.Cleared();
    if (failedRuns > 1) {
        VO_LOGW("aippmodel runs again after %lld failed runs", static_cast<long long>(failedRuns));
    }

    SaliencyResult result = {};
    PostProcess(width, height, result);
    if (result.found == 0) {
        mBox.score = 0.0F;
        box = TKRect{0, 0, 0, 0};
        return 0.0F;
    }
    mBox = SaliencyBox{result.x1, result.y1, result.x2, result.y2, result.score};
    box.x = SaturateToInt(static_cast<double>(mBox.x1 + 0.5F));
    box.y = SaturateToInt(static_cast<double>(mBox.y1 + 0.5F));
    box.width = SaturateToInt(static_cast<double>(mBox.x2 - mBox.x1 + 1.0F + 0.5F));
    box.height = SaturateToInt(static_cast<double>(mBox.y2 - mBox.y1 + 1.0F + 0.5F));
    return mBox.score;
}

int SaliencyTracker::SetAippTemp(const SaliencyBox &box, unsigned int frameWidth, unsigned int frameHeight)
{
    mBox = box;
    AxisCrop x;
    AxisCrop y;
    TemplateAxes(box, frameWidth, frameHeight, x, y);
    WriteCrop(mAippTemp, x, y, frameWidth, frameHeight);
    return 0;
}

// Takes five times the last box on each axis, two box widths on either side, so a 50 pixel wide
// target is searched for in 250 pixels.
int SaliencyTracker::SetAippCurr(unsigned int frameWidth, unsigned int frameHeight)
{
    constexpr float kContext = 5.0F;
    constexpr int32_t kSide = 256;
    float width = mBox.x2 - mBox.x1 + 1.0F;
    float height = mBox.y2 - mBox.y1 + 1.0F;
    AxisCrop x = FillAxis(mBox.x1, width, width * kContext, kSide, frameWidth);
    AxisCrop y = FillAxis(mBox.y1, height, height * kContext, kSide, frameHeight);
    WriteCrop(mAippCurr, x, y, frameWidth, frameHeight);
    return 0;
}

int SaliencyTracker::PostProcess(unsigned int frameWidth, unsigned int frameHeight, SaliencyResult &result)
{
    if (mOutputNum < kOutputCount || mOutputs[0] == nullptr || mOutputs[1] == nullptr) {
        VO_LOGE("outputs is nullptr!");
        return -1;
    }
    const float *distances = mOutputs[0];
    const float *scores = mOutputs[1];
    const double padLeft = mAippCurr.paddingLeft;
    const double padTop = mAippCurr.paddingTop;
    const double outWidth = mAippCurr.resizeOutWidth;
    const double outHeight = mAippCurr.resizeOutHeight;
    const double cropWidth = mAippCurr.cropWidth;
    const double cropHeight = mAippCurr.cropHeight;
    const double cropX = mAippCurr.cropStartX;
    const double cropY = mAippCurr.cropStartY;

    float best = -1.0F;
    bool found = false;
    SaliencyBox candidate = {0.0F, 0.0F, 0.0F, 0.0F, 0.0F};
    for (int32_t i = 0; i < kCellCount; ++i) {
        float score = scores[i];
        // An infinite score is no confidence a host can use, and would outbid every real match.
        if (!(score > kScoreThreshold && score > best) || !std::isfinite(score)) {
            continue;
        }
        const float *d = distances + 4 * i;
        double refX = static_cast<double>(kCellStride * (i % kGridSide));
        double refY = static_cast<double>(kCellStride * (i / kGridSide));
        SaliencyBox cell;
        cell.x1 = static_cast<float>((refX - d[0] - padLeft) / outWidth * cropWidth + cropX);
        cell.y1 = static_cast<float>((refY - d[1] - padTop) / outHeight * cropHeight + cropY);
        cell.x2 = static_cast<float>((refX + d[2] - padLeft) / outWidth * cropWidth + cropX);
        cell.y2 = static_cast<float>((refY + d[3] - padTop) / outHeight * cropHeight + cropY);
        cell.score = score;
        // Distances that cross (or are no number) give no box: kept, it would
        // steer the next search crop off the frame.
        if (!(cell.x2 >= cell.x1 && cell.y2 >= cell.y1)) {
            continue;
        }
        if (mHasLast) {
            float jump = std::fmax(std::fmax(std::fabs(cell.x1 - mLastBox.x1), std::fabs(cell.y1 - mLastBox.y1)),
                                   std::fmax(std::fabs(cell.x2 - mLastBox.x2), std::fabs(cell.y2 - mLastBox.y2)));
            if (jump > 200.0F) {
                continue;
            }
        }
        best = score;
        candidate = cell;
        found = true;
    }
    if (!found) {
        VO_LOGI("no tracking result! maxRow %d", -1);
        result.found = 0;
        return 0;
    }
    mLastBox = candidate;
    mHasLast = true;
    result.found = 1;
    result.score = best;
    result.x1 = ClampCorner(candidate.x1, frameWidth);
    result.y1 = ClampCorner(candidate.y1, frameHeight);
    result.x2 = ClampCorner(candidate.x2, frameWidth);
    result.y2 = ClampCorner(candidate.y2, frameHeight);
    return 0;
}

} // namespace Tracking
