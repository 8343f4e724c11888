// VoTracker lifecycle: the shared instance, buffer allocation and release.
#include "kcf/tracker/vo_tracker.h"

#include <new>

#include "tracker/tracker_singleton.h"

namespace Tracking {
namespace {
TrackerSingleton<VoTracker> g_voTracker("failed to new g_voTracker");

float *NewZeroedFloats(int32_t count)
{
    // The trailing parentheses zero every element, and a failed allocation comes back as null
    // instead of throwing, which lets Create test all its buffers in one place.
    return new (std::nothrow) float[count]();
}

// Takes the pointer by reference so the member itself becomes null; a second release then deletes
// null, which does nothing.
void DeleteFloats(float *&buffer)
{
    delete[] buffer;
    buffer = nullptr;
}
} // namespace

VoTracker *VoTracker::GetInstance()
{
    return g_voTracker.Acquire();
}

void VoTracker::DestroyInstance()
{
    g_voTracker.Release();
}

int VoTracker::InstanceRefCount()
{
    return g_voTracker.RefCount();
}

VoTracker::~VoTracker()
{
    FreeMemory();
}

int VoTracker::Create()
{
    // A second Create must not leak what the first one took.
    FreeMemory();

    // With the default sizes this is 96 / 4 = 24 cells a side. KernelGrid() reads these four
    // members, so they must be set before mModelSpectra is sized below.
    mSizeX = mTemplateSize / mCellSize;
    mSizeY = mSizeX;
    mFftSize = mSizeX;
    mChannels = 22;

    mFeature = new (std::nothrow) VoTrackerFeature();
    if (mFeature == nullptr) {
        return -1;
    }
    // No map has been allocated yet at this point, so undoing the feature object alone is enough.
    if (mFeature->Create(mTemplateSize, mCellSize, FeatureInfo{mSizeX, mSizeY, mChannels}) != 0) {
        mFeature->Destroy();
        delete mFeature;
        mFeature = nullptr;
        return -1;
    }

    const int32_t cells = mSizeX * mSizeY;
    // Two floats per cell, re and im: 24 x 24 = 576 cells give 1152 floats, and a 22-channel
    // feature set 25344. The response maps are real and take only cells floats.
    const int32_t map = 2 * cells;
    mLabelFreq = NewZeroedFloats(map);
    mAlphaFreq = NewZeroedFloats(map);
    mKernelFreq = NewZeroedFloats(map);
    mModelFeatures = NewZeroedFloats(mChannels * map);
    mPatchFeatures = NewZeroedFloats(mChannels * map);
    mModelSpectra = NewZeroedFloats(GaussianKernelPlaneGrids(KernelGrid()) * map);
    mModelSpectraFresh = false;
    mSpecA = NewZeroedFloats(map);
    mSpecB = NewZeroedFloats(map);
    mWork = NewZeroedFloats(map);
    mCorrSum = NewZeroedFloats(cells);
    mResponse = NewZeroedFloats(cells);
    mColourResponse = NewZeroedFloats(cells);
    mMergedResponse = NewZeroedFloats(cells);
    mColour = new (std::nothrow) ColourLikelihood();
    mLookFeatures = NewZeroedFloats(mChannels * map);
    mLookKept = false;
    // The null test on mColour must come first, as it short-circuits the Create call. A single
    // failure releases everything, so no half-allocated tracker remains.
    if (mColour == nullptr || mColour->Create(mFeature->TemplateWidth(), cells) != 0 || mColourResponse == nullptr ||
        mMergedResponse == nullptr || mLookFeatures == nullptr || mLabelFreq == nullptr || mAlphaFreq == nullptr ||
        mKernelFreq == nullptr || mModelFeatures == nullptr || mPatchFeatures == nullptr || mModelSpectra == nullptr ||
        mSpecA == nullptr || mSpecB == nullptr || mWork == nullptr || mCorrSum == nullptr || mResponse == nullptr) {
        Destroy();
        return -1;
    }
    return 0;
}

void VoTracker::Destroy()
{
    FreeMemory();
    // The host may hand other blocks to the next tracker life.
    mAivListContext = nullptr;
    mAivListStale = false;
    mAivFailures.Cleared();
    mAivRefusals.Cleared();
}

// Can run at any stage, even on a partly built tracker. Afterwards mFeature and mWork are null, so
// Ready() is false until Create succeeds again.
void VoTracker::FreeMemory()
{
    DeleteFloats(mLabelFreq);
    DeleteFloats(mAlphaFreq);
    DeleteFloats(mKernelFreq);
    DeleteFloats(mModelFeatures);
    DeleteFloats(mPatchFeatures);
    DeleteFloats(mModelSpectra);
    DeleteFloats(mSpecA);
    DeleteFloats(mSpecB);
    DeleteFloats(mWork);
    DeleteFloats(mCorrSum);
    DeleteFloats(mResponse);
    DeleteFloats(mColourResponse);
    DeleteFloats(mMergedResponse);
    delete mColour;
    mColour = nullptr;
    DeleteFloats(mLookFeatures);
    // Unlike delete, the Destroy call needs a live object, hence the guard.
    if (mFeature != nullptr) {
        mFeature->Destroy();
        delete mFeature;
        mFeature = nullptr;
    }
}

} // namespace Tracking
