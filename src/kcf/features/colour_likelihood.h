// A per-pixel colour model of the target against its surroundings, for the
// correlation tracker's search window. The filter on gradients loses a
// target that deforms, turns in the image plane or blurs; the colours of the
// target hold there, so the two responses merged place it where either alone
// fails.
#ifndef KCF_FEATURES_COLOUR_LIKELIHOOD_H
#define KCF_FEATURES_COLOUR_LIKELIHOOD_H

#include <cstdint>

namespace Tracking {

// A rectangle of the template patch, in its pixels: [left, right) x [top, bottom).
struct PatchRect {
    int32_t left;
    int32_t top;
    int32_t right;
    int32_t bottom;
};

// Where the response grid's cells stand in the patch: cell (i, j) is the
// target displaced by ((j - cols / 2), (i - rows / 2)) times cellPixels from
// the patch's centre, and the target is a square of targetSide pixels.
struct ColourGrid {
    int32_t cols;
    int32_t rows;
    float cellPixels;
    float targetSide;
};

class ColourLikelihood {
public:
    // Histogram bins per colour channel (the 8 high bits of R, G, B cut into this many).
    static constexpr int32_t kChannelBins = 16;
    static constexpr int32_t kBins = kChannelBins * kChannelBins * kChannelBins;

    ColourLikelihood() = default;
    ~ColourLikelihood();
    ColourLikelihood(const ColourLikelihood &) = delete;
    ColourLikelihood &operator=(const ColourLikelihood &) = delete;

    // Buffers for a square planar RGB patch of patchSide and a response grid
    // of up to gridCells cells; -1 when they cannot be had.
    int Create(int32_t patchSide, int32_t gridCells);
    void Destroy();

    // Blends the target's colours (inside target, shrunk to its middle part)
    // and its surroundings' (the rest of valid, the part of the patch that
    // lies in the frame) into the model: rate 1 starts a new model.
    void Learn(const uint8_t *patch, const PatchRect &target, const PatchRect &valid, float rate);
    bool Learnt() const { return mLearnt; }
    void Forget() { mLearnt = false; }

    // The colour response on the grid: at each cell, the mean over the
    // target-sized box there of P(target | colour); 0 where less than half
    // the box lies in valid. Out holds cols x rows values.
    void Response(const uint8_t *patch, const PatchRect &valid, const ColourGrid &grid, float *out);

    // P(target | colour) of one RGB value under the current model, 0 for a
    // colour seen in neither region.
    float Probability(uint8_t r, uint8_t g, uint8_t b) const;

private:
    static int32_t Bin(uint8_t r, uint8_t g, uint8_t b);
    // Per-bin probabilities in fixed point, from the two histograms.
    void UpdateTable();

    int32_t mPatchSide = 0;
    int32_t mGridCells = 0;
    float mForeground[kBins] = {};
    float mBackground[kBins] = {};
    // P(target | bin) x kOne, rounded.
    int32_t mTable[kBins] = {};
    // Counts of one Learn's regions, before they are normalised.
    float mForegroundCounts[kBins] = {};
    float mBackgroundCounts[kBins] = {};
    // (patchSide + 1)^2 sums of the fixed-point probabilities.
    int32_t *mIntegral = nullptr;
    bool mLearnt = false;
};

} // namespace Tracking

#endif // KCF_FEATURES_COLOUR_LIKELIHOOD_H
