// Feature extraction of the correlation-filter tracker: crop and resample a
// window of the NV21 frame, FHOG on the template, cosine window, complex planes.
#include "kcf/features/vo_tracker_feature.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <new>

#include "kcf/correlation/correlation_kernels.h"
#include "kcf/features/feature_kernels.h"
#include "kcf/fhog/fhog.h"
#include "safe_c.h"
#include "vo_log.h"

namespace Tracking {
namespace {

constexpr int kFeatureChannels = 22;
constexpr int kNormValuesPerCell = 72;
constexpr int kHistogramBins = 18;
// The normalisation and reduction stages work on cells of 4 pixels.
constexpr int kFhogCellSize = 4;
constexpr int kMaxHanningRows = 99999;
constexpr int32_t kLumaOnlyStream = 24;
// Pixels left unread at a right or bottom frame border.
constexpr int kBorderMargin = 4;
// Window coordinates are clamped to this magnitude before they become
// integers: far beyond any frame, and sums and differences stay in int32.
constexpr float kMaxWindowCoordinate = 268435456.0F; // 2^28
constexpr float kTwoPi = 6.2831855F;
// Template columns whose frame columns are worked out at a time.
constexpr int kColumnChunk = 128;
// Colour pairs averaged in one pass: samples up to four pairs apart on
// average, as a wide search window on a large frame gives them, still cost
// less in one pass of the vector kernels than each on its own.
constexpr int kMaxPairs = 4 * kColumnChunk;

template <typename T> T *NewZeroed(size_t count)
{
    return new (std::nothrow) T[count]();
}

template <typename T> void Release(T *&buffer)
{
    delete[] buffer;
    buffer = nullptr;
}

struct IntWindow {
    int32_t x;
    int32_t y;
    int32_t width;
    int32_t height;
};

inline int32_t TruncateCoordinate(float value)
{
    return static_cast<int32_t>(std::clamp(value, -kMaxWindowCoordinate, kMaxWindowCoordinate));
}

// A window with a NaN coordinate covers nothing.
IntWindow ToIntWindow(const TrackingRoi &window)
{
    if (std::isnan(window.x) || std::isnan(window.y) || std::isnan(window.width) || std::isnan(window.height)) {
        return IntWindow{0, 0, 0, 0};
    }
    return IntWindow{TruncateCoordinate(window.x), TruncateCoordinate(window.y), TruncateCoordinate(window.width),
                     TruncateCoordinate(window.height)};
}

inline int32_t SaturateToInt32(int64_t value)
{
    return static_cast<int32_t>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}

// One axis of the crop: where the source starts (made even), where the
// window lands in the template, where the source ends and how much of the
// window the frame covers.
void AxisGeometry(int32_t start, int32_t size, int32_t limit, int32_t &srcStart, int32_t &dstOffset, int32_t &end,
                  int32_t &valid)
{
    if (start > 0) {
        srcStart = start & ~1;
        dstOffset = 0;
    } else {
        srcStart = 0;
        dstOffset = -start;
    }
    const int64_t stop = int64_t{start} + size;
    end = SaturateToInt32(std::min<int64_t>(stop, limit));
    valid = SaturateToInt32(stop > limit ? int64_t{limit} - start : int64_t{size});
}

float CropGeometry(const TrackerInput &input, const TrackingRoi &window, const TrackerFrame &frame, CropRoi &src,
                   CropRoi &dst)
{
    const IntWindow w = ToIntWindow(window);
    AxisGeometry(w.x, w.width, input.width, src.left, dst.left, src.right, dst.right);
    AxisGeometry(w.y, w.height, input.height, src.top, dst.top, src.bottom, dst.bottom);
    if (frame.width < 1) {
        return 0.0F;
    }
    return static_cast<float>(w.width) / static_cast<float>(frame.width);
}

// Bounds of the resampling loop on one axis, from the crop records: template
// samples map to window positions s with lo <= s < hi.
inline void UsableRange(int32_t frameSize, int32_t srcEnd, int32_t dstOffset, int32_t valid, int64_t &lo, int64_t &hi)
{
    const int64_t usable = frameSize > srcEnd ? int64_t{valid} : int64_t{valid} - kBorderMargin;
    lo = dstOffset;
    hi = usable - 1;
}

// Gives floor(position) when lo <= floor(position) < hi. With integer bounds
// that is lo <= position < hi, which also refuses NaN; a position so bounded
// floors by truncation, without a call into the maths library per sample.
inline bool FloorInRange(float position, int64_t lo, int64_t hi, int64_t &result)
{
    if (!(position >= static_cast<float>(lo) && position < static_cast<float>(hi))) {
        return false;
    }
    int64_t truncated = static_cast<int64_t>(position);
    if (static_cast<float>(truncated) > position) {
        --truncated;
    }
    result = truncated;
    return true;
}

// Pair averages and colours of one row, for the samples of a chunk.
struct RowScratch {
    int16_t y[kMaxPairs];
    int16_t u[kMaxPairs];
    int16_t v[kMaxPairs];
    uint8_t rgb[3 * kMaxPairs];
};

// Where each sample of a chunk finds its colour among the converted pairs,
// -1 for a skipped sample; the same for every row of the chunk.
struct PairPicks {
    std::ptrdiff_t pair[kColumnChunk];
    // No sample is skipped.
    bool all;
};

void SetPairPicks(const int32_t *cols, int32_t colMin, int n, PairPicks &picks)
{
    picks.all = true;
    for (int c = 0; c < n; ++c) {
        picks.pair[c] = cols[c] >= 0 ? (cols[c] - colMin) >> 1 : -1;
        picks.all = picks.all && cols[c] >= 0;
    }
}

// The colours of the samples of a row out of the converted pairs. Byte
// stores may alias anything, so everything read is held in locals.
void PickPairs(const uint8_t *rgb, const PairPicks &picks, int n, uint8_t *out, int planeSize)
{
    const uint8_t *const r = rgb;
    const uint8_t *const g = rgb + kMaxPairs;
    const uint8_t *const b = rgb + 2 * kMaxPairs;
    uint8_t *const outR = out;
    uint8_t *const outG = out + planeSize;
    uint8_t *const outB = out + 2 * planeSize;
    for (int c = 0; c < n; ++c) {
        const std::ptrdiff_t k = picks.pair[c];
        if (k >= 0) {
            const uint8_t vr = r[k];
            const uint8_t vg = g[k];
            const uint8_t vb = b[k];
            outR[c] = vr;
            outG[c] = vg;
            outB[c] = vb;
        }
    }
}

// Every pair of columns from the first sample to the last averaged in one
// pass. When every sample of the chunk is read, the picked averages are
// converted straight into the row; otherwise all pairs are converted and
// the read samples pick their colours from scratch.rgb.
void ConvertPairs(const FeatureKernels &kernels, const uint8_t *luma, const uint8_t *chroma, int64_t stride, int pairs,
                  const PairPicks &picks, int n, uint8_t *out, int planeSize, RowScratch &scratch)
{
    kernels.yuvPairs(luma, chroma, stride, pairs, scratch.y, scratch.u, scratch.v);
    if (picks.all) {
        kernels.yuvPickToRgb(scratch.y, scratch.u, scratch.v, picks.pair, n, out, planeSize);
        return;
    }
    kernels.yuvToRgb(scratch.y, scratch.u, scratch.v, pairs, scratch.rgb, kMaxPairs);
    PickPairs(scratch.rgb, picks, n, out, planeSize);
}

// Each sample averaged on its own, runs of read samples converted together.
void ConvertSamples(const FeatureKernels &kernels, const uint8_t *lumaRow, const uint8_t *chromaRow, int64_t stride,
                    const int32_t *cols, int n, uint8_t *out, int planeSize, RowScratch &scratch)
{
    int c = 0;
    while (c < n) {
        if (cols[c] < 0) {
            ++c;
            continue;
        }
        const int start = c;
        for (; c < n && cols[c] >= 0; ++c) {
            const int k = c - start;
            YuvPairAt(lumaRow + cols[c], chromaRow + cols[c], stride, scratch.y[k], scratch.u[k], scratch.v[k]);
        }
        kernels.yuvToRgb(scratch.y, scratch.u, scratch.v, c - start, out + start, planeSize);
    }
}

} // namespace

VoTrackerFeature::~VoTrackerFeature()
{
    Destroy();
}

int VoTrackerFeature::Create(int templateSize, int cellSize, FeatureInfo featureInfo)
{
    // A second Create must not leak what the first one took.
    Destroy();
    if (cellSize != kFhogCellSize) {
        VO_LOGE("VoTrackerFeature::Create, unsupported template size(%d), cell size(%d)", templateSize, cellSize);
        return -1;
    }
    mCellSize = cellSize;
    mTemplateSize = templateSize;
    mTemplateWidth = (templateSize / (2 * cellSize)) * 2 * cellSize + 2 * cellSize;
    mTemplateHeight = mTemplateWidth;
    mFeatureInfo = featureInfo;

    if (CreateHanningWin(featureInfo.sizeX, featureInfo.sizeY) != 0) {
        return -1;
    }

    // The FHOG stages write (templateSize / 4)^2 cells and read a histogram
    // one cell wider on every side; the maps below are sized from the feature
    // grid, so the two must agree.
    const int innerCells = templateSize / cellSize;
    if (templateSize <= 0 || featureInfo.sizeX != innerCells || featureInfo.sizeY != innerCells ||
        mTemplateWidth / cellSize != innerCells + 2) {
        VO_LOGE("VoTrackerFeature::Create, unsupported template size(%d), cell size(%d)", templateSize, cellSize);
        Destroy();
        return -1;
    }

    const size_t cells = static_cast<size_t>(featureInfo.sizeX) * static_cast<size_t>(featureInfo.sizeY);
    const size_t pixels = static_cast<size_t>(mTemplateWidth) * static_cast<size_t>(mTemplateHeight);
    const size_t histogramSide = static_cast<size_t>(innerCells + 2);
    mHogMap = NewZeroed<float>(cells * kNormValuesPerCell);
    mPatch = NewZeroed<uint8_t>(pixels * 3);
    mNormMap = NewZeroed<float>(cells * kNormValuesPerCell);
    mPartOfNorm = NewZeroed<float>(histogramSide * histogramSide);
    mMagnitude = NewZeroed<float>(pixels);
    mOrientation = NewZeroed<int32_t>(pixels);
    if (mHogMap == nullptr || mHanningWin == nullptr || mPatch == nullptr || mNormMap == nullptr ||
        mPartOfNorm == nullptr || mMagnitude == nullptr || mOrientation == nullptr) {
        Destroy();
        return -1;
    }
    return 0;
}

int VoTrackerFeature::CreateHanningWin(int sizeX, int sizeY)
{
    if (sizeX < 2 || sizeY < 2 || sizeY > kMaxHanningRows) {
        VO_LOGE("input param error,sizeX(%d), sizeY(%d)", sizeX, sizeY);
        return -1;
    }
    Release(mHanningWin);
    mHanningWin = NewZeroed<float>(static_cast<size_t>(sizeX) * static_cast<size_t>(sizeY));
    float *hx = NewZeroed<float>(static_cast<size_t>(sizeX));
    float *hy = NewZeroed<float>(static_cast<size_t>(sizeY));
    if (mHanningWin == nullptr || hx == nullptr || hy == nullptr) {
        Release(mHanningWin);
        Release(hx);
        Release(hy);
        return -1;
    }
    for (int i = 0; i < sizeX; ++i) {
        hx[i] = 0.5F * (1.0F - std::cos(static_cast<float>(i) * kTwoPi / static_cast<float>(sizeX - 1)));
    }
    for (int i = 0; i < sizeY; ++i) {
        hy[i] = 0.5F * (1.0F - std::cos(static_cast<float>(i) * kTwoPi / static_cast<float>(sizeY - 1)));
    }
    // Rows take the vertical profile and columns the horizontal one, so a
    // window that is not square stays inside both vectors.
    for (int i = 0; i < sizeY; ++i) {
        float *row = mHanningWin + static_cast<size_t>(i) * static_cast<size_t>(sizeX);
        for (int j = 0; j < sizeX; ++j) {
            row[j] = hy[i] * hx[j];
        }
    }
    Release(hx);
    Release(hy);
    return 0;
}

void VoTrackerFeature::Destroy()
{
    Release(mHogMap);
    Release(mHanningWin);
    Release(mPatch);
    Release(mNormMap);
    Release(mPartOfNorm);
    Release(mMagnitude);
    Release(mOrientation);
}

float VoTrackerFeature::GetFeatures(const TrackerInput &input, const TrackingRoi &window, float *out)
{
    if (out == nullptr || mHogMap == nullptr || mHanningWin == nullptr || mPatch == nullptr) {
        return 0.0F;
    }
    TrackerFrame frame = PatchFrame(input);
    CropResizeYuv2rgbAcc(input, window, frame);
    return WindowedFeatures(frame, mHanningWin, out);
}

float VoTrackerFeature::GetFeaturesOfCrop(const TrackerInput &input, const CropRoi &src, const CropRoi &dst,
                                          float ratio, const float *cosineWindow, float *out)
{
    if (out == nullptr || mHogMap == nullptr || mHanningWin == nullptr || mPatch == nullptr) {
        return 0.0F;
    }
    TrackerFrame frame = PatchFrame(input);
    ClearFrame(frame);
    ProcChannelData(input, src, dst, ratio, frame);
    return WindowedFeatures(frame, cosineWindow != nullptr ? cosineWindow : mHanningWin, out);
}

TrackerFrame VoTrackerFeature::PatchFrame(const TrackerInput &input) const
{
    return TrackerFrame{mTemplateWidth, mTemplateHeight, input.streamType == kLumaOnlyStream ? 1 : 3, mPatch};
}

float VoTrackerFeature::WindowedFeatures(const TrackerFrame &frame, const float *cosineWindow, float *out)
{
    const int sizeX = mFeatureInfo.sizeX;
    const int sizeY = mFeatureInfo.sizeY;
    // Only the histogram is summed into; the reduced map written over it
    // later is written in full.
    const size_t histogramSide = static_cast<size_t>(mTemplateWidth / mCellSize);
    const size_t bufferMemsetSize = histogramSide * histogramSide * kHistogramBins * sizeof(float);
    if (memset_s(mHogMap, bufferMemsetSize, 0, bufferMemsetSize) != 0) {
        VO_LOGE("VoTrackerAlgo::getFeatures, memset_s bufferMemsetSize error");
    }

    // The gradients themselves are not needed past their magnitudes and bins.
    GetFhogFeaturesWith(*mKernels, frame, mCellSize, mHogMap, HogBuffer{nullptr, nullptr, mMagnitude, mOrientation});
    NormalizeAndTruncateWith(*mKernels, mTemplateSize, mHogMap, mPartOfNorm, mNormMap);
    PCAFeatureMapsWith(*mKernels, mTemplateSize, mNormMap, mHogMap);

    return DefaultCorrelationKernels().windowPlanes(mHogMap, cosineWindow, sizeX, sizeY, kFeatureChannels, out);
}

void VoTrackerFeature::CropResizeYuv2rgbAcc(const TrackerInput &input, const TrackingRoi &window, TrackerFrame &frame)
{
    CropRoi src{};
    CropRoi dst{};
    const float ratio = CropGeometry(input, window, frame, src, dst);
    ClearFrame(frame);
    ProcChannelData(input, src, dst, ratio, frame);
}

void VoTrackerFeature::ClearFrame(TrackerFrame &frame)
{
    const size_t frameBytes = static_cast<size_t>(std::max(frame.width, 0)) *
                              static_cast<size_t>(std::max(frame.height, 0)) *
                              static_cast<size_t>(std::max(frame.channels, 0));
    const int code = memset_s(frame.data, frameBytes, 0, frameBytes);
    if (code != 0) {
        VO_LOGE("CropResizeYuv2rgbAcc memset_s 02 error %d\n", code);
    }
}

void VoTrackerFeature::ProcChannelData(const TrackerInput &input, const CropRoi &src, const CropRoi &dst, float ratio,
                                       TrackerFrame &frame)
{
    const int64_t width = input.width;
    const int64_t height = input.height;
    const uint8_t *image = input.imageData;
    const bool colour = frame.channels == 3;
    if (image == nullptr || width < 1 || height < 1 || frame.data == nullptr || frame.width < 1 || frame.height < 1 ||
        (!colour && frame.channels != 1)) {
        return;
    }

    int64_t syLo;
    int64_t syHi;
    int64_t sxLo;
    int64_t sxHi;
    UsableRange(input.height, src.bottom, dst.top, dst.bottom, syLo, syHi);
    UsableRange(input.width, src.right, dst.left, dst.right, sxLo, sxHi);

    // Every byte a sample averages must belong to the frame: the luma pair
    // rows and columns, and for colour the two chroma rows of four bytes
    // (there are height / 2 chroma rows of width bytes). The crop geometry
    // keeps all reads inside frames of even size; this also covers odd
    // sizes and crop records that did not come from the geometry above.
    const int64_t lastLumaRow = height - 2;
    const int64_t lastCol = colour ? width - 4 : width - 2;
    const int64_t lastChromaRow = height / 2 - 2;
    const int64_t lumaSize = width * height;
    const int planeSize = frame.width * frame.height;

    // Every template row samples the same frame columns, so they are worked
    // out once per chunk of template columns; -1 marks a skipped sample.
    int32_t cols[kColumnChunk];
    RowScratch scratch;
    PairPicks picks{};
    for (int j0 = 0; j0 < frame.width; j0 += kColumnChunk) {
        const int n = std::min(kColumnChunk, frame.width - j0);
        int32_t colMin = INT32_MAX;
        int32_t colMax = -1;
        for (int c = 0; c < n; ++c) {
            cols[c] = -1;
            int64_t sx;
            if (!FloorInRange(static_cast<float>(j0 + c) * ratio, sxLo, sxHi, sx)) {
                continue;
            }
            const int64_t dx = sx - dst.left;
            // Colour reads start on an even column, where a chroma pair starts.
            const int64_t col = int64_t{src.left} + (colour ? 2 * (dx / 2) : dx);
            if (col >= 0 && col <= lastCol) {
                cols[c] = static_cast<int32_t>(col);
                colMin = std::min(colMin, cols[c]);
                colMax = std::max(colMax, cols[c]);
            }
        }
        if (colMax < 0) {
            continue;
        }
        // Colour samples sit on even columns. When the chunk's samples are
        // dense enough, every pair of columns between them is averaged and
        // converted in one pass of the vector kernels and the samples are
        // picked from that; otherwise each sample is averaged on its own.
        const int pairs = (colMax - colMin) / 2 + 1;
        const bool denseColour = colour && pairs <= kMaxPairs;
        if (denseColour) {
            SetPairPicks(cols, colMin, n, picks);
        }

        for (int i = 0; i < frame.height; ++i) {
            int64_t sy;
            if (!FloorInRange(static_cast<float>(i) * ratio, syLo, syHi, sy)) {
                continue;
            }
            const int64_t row = int64_t{src.top} + (sy - dst.top);
            if (row < 0 || row > lastLumaRow || (colour && row / 2 > lastChromaRow)) {
                continue;
            }
            const uint8_t *lumaRow = image + width * row;
            const uint8_t *chromaRow = image + lumaSize + width * (row / 2);
            uint8_t *out = frame.data + static_cast<int64_t>(i) * frame.width + j0;
            if (!colour) {
                for (int c = 0; c < n; ++c) {
                    if (cols[c] >= 0) {
                        const uint8_t *p = lumaRow + cols[c];
                        out[c] = static_cast<uint8_t>((p[0] + p[1] + p[width] + p[width + 1] + 3) >> 2);
                    }
                }
            } else if (denseColour) {
                ConvertPairs(*mKernels, lumaRow + colMin, chromaRow + colMin, width, pairs, picks, n, out, planeSize,
                             scratch);
            } else {
                ConvertSamples(*mKernels, lumaRow, chromaRow, width, cols, n, out, planeSize, scratch);
            }
        }
    }
}

void VoTrackerFeature::CropResizeYuv2rgbAccAiv(const TrackerInput &input, const TrackingRoi &window,
                                               TrackerFrame &frame, int32_t *descriptor, float &ratio)
{
    CropRoi src{};
    CropRoi dst{};
    ratio = CropGeometry(input, window, frame, src, dst);
    if (descriptor == nullptr) {
        return;
    }
    const int32_t values[12] = {input.height, input.width, frame.height, frame.width, src.left,  src.top,
                                src.right,    src.bottom,  dst.left,     dst.top,     dst.right, dst.bottom};
    std::copy(values, values + 12, descriptor);
}

} // namespace Tracking
