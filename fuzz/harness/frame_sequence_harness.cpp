/*
 * Decodes a fuzz input into library calls and checks each answer against a small model of the
 * library's state. Run writes the control file, creates the instance and repeats Step, which makes
 * a lifecycle call or hands over to Frame. Frame redraws parts of a record kept between steps,
 * builds the image buffers, calls the library and passes the output to CheckOutput. Faults travel
 * up as text: an empty string means none, and the first other one ends the run.
 */
#include "harness/frame_sequence_harness.h"

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

#include "harness/fuzz_reader.h"
#include "harness/fuzz_values.h"
#include "harness/harness_session.h"
#include "harness/host_accelerator.h"
#include "vo_tracking.h"

namespace FuzzHarness {
namespace {

const int32_t kObjectCounts[] = {-1, 11, 12, 1000, -10, INT_MAX, INT_MIN};
// Repeated entries weight the draw: 1 fills two of the five slots. An exhausted input draws index
// 0, so the first entry is also the default.
const int32_t kTouchSwitches[] = {1, 1, 0, 2, -1};
const int32_t kSmartZoomStates[] = {0, 1, 2, 0, 3, -1};
const int32_t kOdModes[] = {0, 1, 2, 3, -1, INT_MAX, INT_MIN};
const uint32_t kStreamTypes[] = {0, 2, 24, 1, 25, 0xFFFFFFFFU};
const int32_t kRotations[] = {0, 90, 180, 270, -90, 45, 360, INT_MIN};
// The order ties input bytes to switches: ControlFile reads one byte per name, and the first
// entry's byte also selects the models. Reordering changes what existing inputs mean.
const char *const kSwitchNames[] = {"algoEnable",       "multiScale",     "moonTracking", "touchTracking",
                                    "saliencyTracking", "motionTracking", "aiTracking"};

class FrameSequence {
public:
    FrameSequence(const uint8_t *data, size_t size, const std::string &dir) : mReader(data, size), mSession(dir) {}
    // The instance goes before the blocks and the context it may still hold.
    ~FrameSequence() { DestroyVoTrackingAlgo(); }
    FrameSequence(const FrameSequence &) = delete;
    FrameSequence &operator=(const FrameSequence &) = delete;

    std::string Run()
    {
        if (!mSession.WriteControlFile(ControlFile())) {
            return "the control file could not be written";
        }
        mInstance = CreateVoTrackingAlgo() == 0;
        if (!mInstance) {
            return "CreateVoTrackingAlgo failed";
        }
        // These values hold until a frame step redraws their group, so a first frame with mask 0
        // is sent as 160x120.
        mIn.width = 160;
        mIn.height = 120;
        mIn.zoomRatio = 1.0F;
        mIn.touchTrackingOn = 1;
        mIn.szRoiConfidence = 1.0F;
        // Each step takes at least its opcode byte, so the input runs down even without the step
        // limit. A step cut short by the end of the input still runs, with zeros for its remaining
        // draws.
        for (mStep = 0; mStep < kMaxSteps && !mReader.Empty(); ++mStep) {
            std::string fault = Step();
            if (!fault.empty()) {
                return "step " + std::to_string(mStep) + ": " + fault;
            }
        }
        DestroyVoTrackingAlgo();
        mInstance = false;
        return "";
    }

private:
    std::string ControlFile()
    {
        std::string text = "<VoTrackingConfig><AlgoControl>";
        for (const char *name : kSwitchNames) {
            uint8_t b = mReader.U8();
            // This compares pointers, not text, and is true on the first pass only. For example,
            // 0x80 asks for the default models, 0xC0 for infinite scores and 0xE0 for crossed
            // boxes. The links are made while the text is built, so they are in place before Run
            // creates the instance.
            if (name == kSwitchNames[0]) {
                // The high bit of the first byte asks for the model files, the next one for a hostile
                // saliency model, the third for which one.
                mSession.SetModels((b & 0x80U) == 0   ? HarnessSession::Models::kNone
                                   : (b & 0x40U) == 0 ? HarnessSession::Models::kDefault
                                   : (b & 0x20U) == 0 ? HarnessSession::Models::kInfiniteSaliencyScores
                                                      : HarnessSession::Models::kCrossedSaliencyBoxes);
            }
            // The first switch is off only when the low three bits are zero: 0x80 gives 0 and 0x81
            // gives 1, both with the default models. The others use the low two bits, where 3
            // becomes -1.
            int value = (name == kSwitchNames[0]) ? (b % 8 != 0 ? 1 : 0) : ((b % 4) == 3 ? -1 : b % 4);
            text += "<item name=\"" + std::string(name) + "\" value=\"" + std::to_string(value) + "\"/>";
        }
        return text + "</AlgoControl></VoTrackingConfig>";
    }

    std::string Step()
    {
        // Opcodes 7 to 15 all fall to the default, so nine of the sixteen values are frames.
        switch (mReader.Below(16)) {
            case 0:
                ClearUpVoTrackingAlgo();
                return "";
            case 1:
                return StartVoTrackingAlgo() == (mInstance ? 0 : -1) ? "" : "StartVoTrackingAlgo result";
            case 2:
                StopVoTrackingAlgo();
                return "";
            case 3:
                // Asked before the destroy, so a step over the allowance leaves a live instance as
                // it was.
                if (!MayCreate()) {
                    return "";
                }
                DestroyVoTrackingAlgo();
                mInstance = CreateVoTrackingAlgo() == 0;
                return mInstance ? "" : "CreateVoTrackingAlgo failed after destroy";
            case 4:
                DestroyVoTrackingAlgo();
                mInstance = false;
                return "";
            case 5: {
                // A second create on a live instance costs nothing and is always tried.
                if (!mInstance && !MayCreate()) {
                    return "";
                }
                int expected = mInstance ? -1 : 0;
                int result = CreateVoTrackingAlgo();
                // True in both expected cases: a refused create leaves the earlier instance alive,
                // and a successful one makes a new one.
                mInstance = true;
                return result == expected ? "" : "CreateVoTrackingAlgo result " + std::to_string(result);
            }
            case 6:
                return NullRecords();
            default:
                return Frame();
        }
    }

    // Creating an instance loads the models of every neural tracker switched
    // on, which costs more than many frames: an input gets a few.
    bool MayCreate()
    {
        // Run's first creation is not counted, so with kMaxRecreates at 3 an input can have at
        // most four instances.
        if (mCreates >= kMaxRecreates) {
            return false;
        }
        ++mCreates;
        return true;
    }

    // The refusal is expected with or without a live instance, so mInstance is not consulted.
    std::string NullRecords()
    {
        TKParamOut out{};
        if (ProcessVoTrackingAlgo(nullptr, &out) != -1 || ProcessVoTrackingAlgo(&mIn, nullptr) != -1) {
            return "a null record was accepted";
        }
        return "";
    }

    // Groups are read from the low bit up, and their values follow in that order; bits above 0x200
    // are ignored. The size comes first because later groups place boxes and size blocks by it.
    // With mask 0x003 the touch box is drawn for the new size.
    void DrawFields(uint16_t mask)
    {
        FuzzReader &r = mReader;
        if (mask & 0x001) {
            DrawSize(r, mIn.width, mIn.height);
            // Stays in force until the size group is drawn again, so several frames in a row can
            // lack an image.
            mNullImage = r.Below(32) == 0;
        }
        const int32_t w = mIn.width;
        const int32_t h = mIn.height;
        if (mask & 0x002) {
            uint8_t mode = r.Below(4);
            // A new touch wraps from INT_MAX to INT_MIN, as a host counter would.
            const int32_t next = static_cast<int32_t>(static_cast<uint32_t>(mIn.touchId) + 1U);
            // Modes 0 and 1 report a new touch, 2 keeps the id while the box may change, and 3
            // draws any id. The sum above is unsigned because signed overflow is undefined.
            mIn.touchId = mode < 2 ? next : (mode == 2 ? mIn.touchId : DrawInt(r));
            mIn.touchRect = DrawRect(r, w, h);
            mIn.touchTrackingOn = r.Pick(kTouchSwitches);
        }
        if (mask & 0x004) {
            uint8_t count = r.U8();
            // Count bytes below 200 give a count from 0 to TK_MAX_OBJECT_NUM; the other 56 values
            // pick from the table.
            mIn.objectNum = count < 200 ? count % (TK_MAX_OBJECT_NUM + 1) : r.Pick(kObjectCounts);
            mIn.odInfoValid = r.U8();
            // Independent of objectNum: slots beyond the count may be filled, slots within it may
            // keep old values, and a slot drawn twice keeps the last draw.
            int redrawn = r.Below(TK_MAX_OBJECT_NUM + 1);
            for (int i = 0; i < redrawn; ++i) {
                TKObject &object = mIn.objects[r.Below(TK_MAX_OBJECT_NUM)];
                object.rect = DrawRect(r, w, h);
                object.score = DrawFloat(r);
                object.label = DrawLabel(r);
            }
        }
        if (mask & 0x008) {
            mIn.zoomRatio = DrawFloat(r);
            mIn.normalOdOff = r.U8();
        }
        if (mask & 0x010) {
            mIn.motionRect = DrawRect(r, w, h);
            mIn.globalState = DrawInt(r);
            mIn.sceneChangeState = DrawInt(r);
            mIn.motionReserved = DrawInt(r);
            bool identity = r.Below(2) == 0;
            for (int i = 0; i < 9; ++i) {
                // Indices 0, 4 and 8 are the diagonal of the 3x3 matrix.
                mIn.homography[i] = identity ? (i % 4 == 0 ? 1.0F : 0.0F) : DrawFloat(r);
            }
        }
        if (mask & 0x020) {
            mIn.odTrackingMode = r.Below(2) == 0 ? r.Pick(kOdModes) : DrawInt(r);
            mIn.smartZoomState = r.Pick(kSmartZoomStates);
            mIn.smartZoomRect = DrawRect(r, w, h);
            mIn.szRoiRect = DrawRect(r, w, h);
            mIn.szRoiLabel = DrawLabel(r);
            mIn.szRoiConfidence = DrawFloat(r);
            mIn.borderMarginX = DrawInt(r);
            mIn.borderMarginY = DrawInt(r);
        }
        if (mask & 0x040) {
            mIn.streamType = r.Below(4) != 0 ? r.Pick(kStreamTypes) : r.U32();
            mIn.rotateAngle = r.Below(4) != 0 ? r.Pick(kRotations) : DrawInt(r);
            mIn.frameRate = DrawInt(r);
        }
        if (mask & 0x080) {
            // 0 sends no second image, 1 one of the frame's size and content, 2 the same size with
            // another salt, and 3 a size of its own with that salt.
            mAiodMode = r.Below(4);
            if (mAiodMode == 3) {
                DrawSize(r, mIn.aiodWidth, mIn.aiodHeight);
            }
        }
        if (mask & 0x100) {
            mAccelerator.Draw(r, mIn);
        }
        if (mask & 0x200) {
            mScene.Draw(r);
        }
    }

    std::string Frame()
    {
        DrawFields(mReader.U16());
        // The square moves on every frame step, even when the mask redraws nothing.
        mScene.Move();
        // Fresh buffers every frame, released after the call as a host would.
        std::unique_ptr<std::vector<uint8_t>> image = MakeFrame(mScene, mIn.width, mIn.height, 0);
        std::unique_ptr<std::vector<uint8_t>> aiod;
        if (mAiodMode == 1 || mAiodMode == 2) {
            mIn.aiodWidth = mIn.width;
            mIn.aiodHeight = mIn.height;
        }
        if (mAiodMode != 0) {
            aiod = MakeFrame(mScene, mIn.aiodWidth, mIn.aiodHeight, mAiodMode == 1 ? 0 : 0x5EED);
        }
        mIn.imageData = mNullImage ? nullptr : image->data();
        mIn.aiodBuffer = aiod ? aiod->data() : nullptr;

        TKParamOut out;
        std::memset(static_cast<void *>(&out), kMarker, sizeof(out));
        int result = ProcessVoTrackingAlgo(&mIn, &out);
        std::string fault = CheckOutput(result, out);
        // Cleared only after CheckOutput, which reads imageData to decide what result to expect.
        // Both buffers are freed on return, and mIn lives on to be passed again by NullRecords.
        mIn.imageData = nullptr;
        mIn.aiodBuffer = nullptr;
        return fault;
    }

    std::string CheckOutput(int result, const TKParamOut &out) const
    {
        const std::string frame = std::to_string(mIn.width) + "x" + std::to_string(mIn.height);
        // The control file's switches play no part: with algoEnable at 0 a usable frame must still
        // return 0.
        bool usable = mInstance && mIn.imageData != nullptr && mIn.width > 0 && mIn.height > 0;
        if (result != (usable ? 0 : -1)) {
            return "ProcessVoTrackingAlgo returned " + std::to_string(result) + " for a " + frame + " frame";
        }
        TKParamOut marked;
        std::memset(static_cast<void *>(&marked), kMarker, sizeof(marked));
        if (result != 0) {
            return std::memcmp(&out, &marked, sizeof(out)) == 0 ? "" : "a refused frame wrote the output";
        }
        if (std::memcmp(out.reserved28, marked.reserved28, sizeof(out.reserved28)) != 0) {
            return "the reserved range of the output was written";
        }
        // A field the library left alone still holds the marker and is exempt. As a signed 32-bit
        // value that is -1515870811, which the range test alone would reject.
        if (out.trackingType != marked.trackingType && (out.trackingType < 0 || out.trackingType > 5)) {
            return "trackingType " + std::to_string(out.trackingType);
        }
        // The saliency network's service reads frames of even sides up to 768 only.
        if (out.trackingType == 5 &&
            (mIn.width % 2 != 0 || mIn.height % 2 != 0 || mIn.width > 768 || mIn.height > 768)) {
            return "a saliency result on a " + frame + " frame its tracker cannot read";
        }
        if (out.trackingValid != marked.trackingValid && out.trackingValid != 0 && out.trackingValid != 1) {
            return "trackingValid " + std::to_string(out.trackingValid);
        }
        if (out.predictNum != marked.predictNum && (out.predictNum < 0 || out.predictNum > TK_PREDICT_NUM)) {
            return "predictNum " + std::to_string(out.predictNum);
        }
        if ((out.nearBorder != marked.nearBorder && out.nearBorder > 1) ||
            (out.lowConfidence != marked.lowConfidence && out.lowConfidence > 1)) {
            return "a flag is neither 0 nor 1";
        }
        // The idle state reports 0 x 0; a tracking state the frame's own size.
        if ((out.imageWidth != marked.imageWidth && out.imageWidth < 0) ||
            (out.imageHeight != marked.imageHeight && out.imageHeight < 0)) {
            return "reported image size " + std::to_string(out.imageWidth) + "x" + std::to_string(out.imageHeight) +
                   " for a " + frame + " frame";
        }
        return out.trackingValid == 1 ? CheckUsable(out) : "";
    }

    // A result handed over as valid is one the host can draw and crop as it stands.
    std::string CheckUsable(const TKParamOut &out) const
    {
        const TKRect &r = out.rect;
        const std::string what = "trackingType " + std::to_string(out.trackingType) + " reported roi[" +
                                 std::to_string(r.x) + ", " + std::to_string(r.y) + ", " + std::to_string(r.width) +
                                 ", " + std::to_string(r.height) + "] on " + std::to_string(mIn.width) + "x" +
                                 std::to_string(mIn.height);
        if (!std::isfinite(out.confidence)) {
            return what + " with a confidence that is not finite";
        }
        if (r.width <= 0 || r.height <= 0) {
            return what + ": a box without size";
        }
        // Widened before adding: x = 2147483647 with width 1 gives 2147483648, which the next test
        // can reject, where a 32-bit sum would overflow.
        const int64_t right = int64_t{r.x} + r.width;
        const int64_t bottom = int64_t{r.y} + r.height;
        if (right > INT32_MAX || bottom > INT32_MAX) {
            return what + ": a box past the int32 range";
        }
        // Partial overlap is enough. On a 160 wide frame, x = -10 with width 20 ends at 10 and
        // passes; x = -20 ends at 0 and fails, as does x = 160.
        if (right <= 0 || bottom <= 0 || r.x >= mIn.width || r.y >= mIn.height) {
            return what + ": a box off the frame";
        }
        return "";
    }

    // Frame fills the output with this byte and CheckOutput compares against it, so both must use
    // the same one.
    static constexpr uint8_t kMarker = 0xA5;

    FuzzReader mReader;
    // Declared before mAccelerator, so it is destroyed after it. Its own destroy call would come
    // once the blocks are gone, which is why the destructor above makes that call first.
    HarnessSession mSession;
    TKParamIn mIn{};
    Scene mScene;
    HostAccelerator mAccelerator;
    int mStep = 0;
    int mCreates = 0;
    int mAiodMode = 0;
    bool mNullImage = false;
    // Mirrors whether the library should hold an instance; the expected results of start, create
    // and frame calls follow from it.
    bool mInstance = false;
};

} // namespace

std::string ReplayFrameSequence(const uint8_t *data, size_t size, const std::string &dir)
{
    // The record holds the host's shared handle and a scene: keep it off the stack of the caller.
    auto sequence = std::make_unique<FrameSequence>(data, size, dir);
    return sequence->Run();
}

} // namespace FuzzHarness
