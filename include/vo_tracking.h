// Public interface of libVoTracking: the per-frame records shared with the
// camera host and the six exported functions. A host compiles against this
// header alone, in C (C99 or later) or in C++ (C++17).
//
// Conventions of every record below:
// - Coordinates are pixels of the frame handed in the same call, 0-based,
//   x to the right and y down; a TKRect is the top-left corner and the size.
// - The frame is NV21: width * height bytes of luma, rows of exactly width
//   bytes (stride = width), then height / 2 rows of width bytes of chroma
//   pairs, V first, then U, each pair for 2 x 2 pixels. The library may read
//   all width * height * 3 / 2 bytes of imageData (and of aiodBuffer), so the
//   buffer must hold that many. Even sizes are expected; the saliency path
//   refuses odd ones, and the neural trackers refuse frames wider or taller
//   than 768.
// - A host that zeroes TKParamIn and sets only what it uses gets the
//   behaviour each field's comment gives for 0. Read them: a zero
//   szRoiConfidence ends touch tracking after 31 frames.
#ifndef VO_TRACKING_H
#define VO_TRACKING_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
#include <memory>
#include <type_traits>
#include <vector>
#else
#include <assert.h>
#endif

#if defined(VOTRACKING_BUILDING_LIBRARY)
#define VOTRACKING_EXPORT __attribute__((visibility("default")))
#else
#define VOTRACKING_EXPORT
#endif

// The layout checks below hold in both languages. C11's <assert.h> names its
// keyword static_assert; C99 compilers take the keyword as an extension.
#if !defined(__cplusplus) && !defined(static_assert)
#define static_assert _Static_assert
#endif

#ifdef __cplusplus
#define VOTRACKING_CONSTANT(name, value) constexpr int name = value;
#else
#define VOTRACKING_CONSTANT(name, value) enum { name = value };
#endif

#ifndef __cplusplus
typedef struct TKRect TKRect;
typedef struct TKPoint TKPoint;
typedef struct TrackingPoint TrackingPoint;
typedef struct TKObject TKObject;
typedef struct TKAivBuffer TKAivBuffer;
typedef struct AivParam AivParam;
typedef struct TKAivContext TKAivContext;
typedef struct TKAivContextHandle TKAivContextHandle;
typedef struct TKParamIn TKParamIn;
typedef struct TKParamOut TKParamOut;
#endif

struct TKRect {
    int32_t x;
    int32_t y;
    int32_t width;
    int32_t height;
};

struct TKPoint {
    int32_t x;
    int32_t y;
};

struct TrackingPoint {
    float x;
    float y;
};

// One detector result, in the coordinates of the frame.
struct TKObject {
    TKRect rect;
    float score;   // the saliency state follows the salient entry of the highest score
    int32_t label; // the detector's class: 1 is followed in object-detection tracking, 21 under
                   // the moonTracking switch at a zoomRatio of 9.95 and more, 25 is a salient region
};

// A memory block the host lends to the accelerator path. The library reads
// and writes the blocks of a TKParamIn only during the ProcessVoTrackingAlgo
// call that hands them in. It compares every frame's blocks (address and
// size) and aivContext with those it used last; when one differs, it takes
// the new ones from that frame on and sends the constant blocks 0 to 3 to
// the accelerator again. A host may free its old blocks as soon as it has
// handed in new ones. A block handed in again at the same address and size is
// taken to be the same block with the same constant content.
struct TKAivBuffer {
    void *addr;
    int32_t size;
    uint8_t reserved[4];
};

// One entry of the request list handed to the host's accelerator.
struct AivParam {
    void *addr;
    int32_t capacity;
    int32_t length;
    int32_t kind;    // 0 input block, 1 output block, 2 value held by the tracker
    int32_t refresh; // 1 when the accelerator must take the content anew
};

// The accelerator is called from inside ProcessVoTrackingAlgo, once or twice
// per frame. Its AivProcess must not call any of the six functions: such a
// call does nothing, returns -1 where the function returns a value, and is
// logged. A request fails when AivProcess returns non-zero, throws (the
// exception stops in the library) or leaves the list at another length than
// the one it was handed; the library then does the frame's work on the
// processor, with the result useAiv 0 gives, and asks the accelerator again
// on the next frame. A frame with useAiv set but no context, or a block
// missing or too small, is tracked on the processor too. Each run of the same
// failure is logged once.
#ifdef __cplusplus
// The host's accelerator. The library calls AivProcess only; it is the sixth
// entry of the object's virtual table (the destructor takes the first two).
class TKAivContext {
public:
    virtual ~TKAivContext() = default;
    virtual int Reserved0() { return -1; }
    virtual int Reserved1() { return -1; }
    virtual int Reserved2() { return -1; }
    virtual int AivProcess(int requestCode, std::vector<AivParam> *params) = 0;
};
#else
// The host's accelerator is a C++ object (see the class in the C++ view of
// this header); C code sees its handle in TKParamIn.aivContext as the two
// pointers of the standard shared pointer: the object, then the control block
// that counts its owners. A C host without an accelerator leaves both null
// and useAiv 0.
struct TKAivContextHandle {
    TKAivContext *object;
    void *control;
};
#endif

VOTRACKING_CONSTANT(TK_MAX_OBJECT_NUM, 10)
// What ProcessVoTrackingAlgo returns when it accepted the frame but tracks
// nothing because the control file could not be read (see below).
VOTRACKING_CONSTANT(TK_ALGO_DISABLED, 1)
VOTRACKING_CONSTANT(TK_AIV_BUFFER_NUM, 13)
VOTRACKING_CONSTANT(TK_PREDICT_NUM, 3)

// The input of one frame, filled by the host before each ProcessVoTrackingAlgo
// call. The library reads it during the call only and never writes it; it
// keeps imageData, aiodBuffer and a share of aivContext until the next call.
// Fields every host sets: width, height, imageData, zoomRatio (any constant
// value will do) and, for touch tracking, szRoiConfidence. The others matter
// only for the feature they name, and 0 leaves that feature idle.
struct TKParamIn {
    int32_t width; // frame size in pixels, at least 1 each (else the frame is refused)
    int32_t height;
    uint8_t reserved8[8];
    int32_t frameRate;      // not used for any decision; 0 is fine
    int32_t rotateAngle;    // 0, 90, 180 or 270: how the neural trackers turn the frame; 0 for none
    uint8_t *imageData;     // the NV21 frame (see the top of this file); must not be null
    int32_t odTrackingMode; // smart zoom: which label table applies (0, 1 or 2; 0 allows every label)
    int32_t smartZoomState; // 0 none; 1 lock the detection nearest smartZoomRect's centre;
                            // 2 carry running detection tracking on as smart-zoom tracking
    TKRect smartZoomRect;   // smart zoom: its centre picks the detection to lock
    uint8_t reserved56[12];
    // Touch: a value of touchId that differs from the previous frame's, with a
    // touchRect of width and height at least 1, starts touch tracking on that
    // box. Keep the same touchId on the following frames; a new value is a
    // new touch. The library starts from 0, so the first touch needs another
    // value; a touch whose box is refused still uses up its touchId.
    int32_t touchId;
    int32_t touchTrackingOn; // consulted only when the control file's touchTracking is 0: 1 allows
                             // touch tracking; 0 stops it from the third frame of a touch on
    TKRect touchRect;
    uint8_t reserved92[4];
    int32_t objectNum;                   // valid entries of objects, 0 to 10 (others are clamped)
    TKObject objects[TK_MAX_OBJECT_NUM]; // read only when odInfoValid is non-zero
    uint8_t reserved340[4];
    // The detector's own copy of the frame (NV21, same layout): when not null
    // and of the frame's size, the trackers start on it. Null for none.
    uint8_t *aiodBuffer;
    int32_t aiodWidth;
    int32_t aiodHeight;
    uint8_t reserved360[8];
    uint8_t odInfoValid; // non-zero: objectNum and objects hold this frame's detector result
    uint8_t reserved369[3];
    // The stream the detections come from: 0 or 2 TINY, 24 SVEY (the trackers
    // then read luma only from aiodBuffer). A change of value ends saliency
    // tracking and re-initialises detection tracking. 0 is fine for a host
    // with one stream.
    uint32_t streamType;
    uint8_t reserved376[280];
    int32_t globalState;      // host's motion information, logged only
    int32_t sceneChangeState; // logged only
    int32_t motionReserved;   // not used
    float homography[9];      // row-major 3 x 3 transform of this frame from the last, applied when the
                              // neural tracker's box smoother starts; all 0 is treated as unusable
    uint8_t reserved704[12];
    TKRect motionRect; // a moving object's box: width and height at least 1 start motion tracking
                       // (when motionTracking is on); all 0 for none
    // The host's confirmation of the tracked object, laid out like the first
    // 28 bytes of TKParamOut: a host may copy its last result here. Touch
    // tracking counts the frames whose szRoiConfidence is 0.18 or less and
    // ends on the 31st in a row, so a host without a confirmation of its own
    // sets szRoiConfidence to 1.0 (a zeroed record loses every touched target
    // after 31 frames, with no message). Detection tracking re-initialises on
    // a new detection while it is below 0.2; smart-zoom tracking follows
    // szRoiRect and szRoiLabel.
    TKRect szRoiRect;
    uint8_t reserved748[4];
    int32_t szRoiLabel;
    float szRoiConfidence;
    uint8_t reserved760[624];
    int32_t borderMarginX; // smart zoom: margins in pixels for TKParamOut.nearBorder; 0 for none
    int32_t borderMarginY;
    float zoomRatio;     // camera zoom: any change from one frame to the next ends touch tracking;
                         // label 21 needs 9.95 or more. A host without zoom sends 1.0 every frame
    uint8_t normalOdOff; // non-zero: detection tracking off for every label but 21
    uint8_t reserved1397[3];
    TKAivBuffer aivBuffers[TK_AIV_BUFFER_NUM]; // accelerator blocks, used only with useAiv; all 0 for none
#ifdef __cplusplus
    std::shared_ptr<TKAivContext> aivContext;
#else
    TKAivContextHandle aivContext;
#endif
    uint8_t reserved1624[248];
    uint8_t useAiv; // non-zero: detection tracking runs on the accelerator of aivContext; 0 for none
    uint8_t reserved1873[7];
};

// The mode that tracked on a frame, as TKParamOut.trackingType reports it. The
// field stays an int32_t: the size of an enum is the compiler's choice, the
// record's layout is not.
enum TKTrackingType {
    TK_TRACKING_NONE = 0,
    TK_TRACKING_SMART_ZOOM = 1,
    TK_TRACKING_DETECTION = 2,
    TK_TRACKING_MOTION = 3,
    TK_TRACKING_TOUCH = 4,
    TK_TRACKING_SALIENCY = 5
};

// The result of one frame, written by ProcessVoTrackingAlgo when it returns
// 0. Each mode writes the fields its comment names; the others, and the
// reserved bytes, keep what the host's buffer held, so a host that reads a
// field a mode does not write clears the record before the call.
struct TKParamOut {
    TKRect rect;          // the tracked box in frame pixels; all 0 when nothing is tracked
    int32_t trackingType; // a TKTrackingType: 0 none, 1 smart zoom, 2 detection, 3 motion, 4 touch, 5 saliency
    int32_t label;        // the detector's label for types 1 and 2, 25 for saliency, else 0
    float confidence;     // the tracker's confidence (its own scale per mode); 1.0 for motion, 0 for none
    uint8_t reserved28[628];
    int32_t predictNum;                  // detection tracking with the neural tracker: 3 once the smoother
    TKRect predictRects[TK_PREDICT_NUM]; // predicts the next frames' boxes, else 0 (written by types 1, 2)
    int32_t trackingValid;               // 1 when a mode tracked something on this frame, 0 when not
    int32_t modelRunState;               // types 1 and 2: 1 correlation filter, 2 neural tracker
    int32_t imageWidth;                  // the frame size the result refers to
    int32_t imageHeight;
    int32_t trackCnt;      // frames since the current target started, 1 on its first frame
    uint8_t nearBorder;    // 1 when the box centre lies within the mode's border margin
    uint8_t lowConfidence; // 1 when the mode judges the confidence too low
    uint8_t reserved730[2];
};

// The host calls these six functions from one thread, or serialises them: the
// library takes no lock around its one process-wide instance.
//
// Call order: CreateVoTrackingAlgo once; StartVoTrackingAlgo; then
// ProcessVoTrackingAlgo once per preview frame, with ClearUpVoTrackingAlgo
// whenever tracking is to start afresh (a new camera, a new session);
// StopVoTrackingAlgo; DestroyVoTrackingAlgo last. Without an instance,
// Start and Process are refused and Destroy does nothing, each with a log
// line (a run of refused frames logs one); ClearUp and Stop do nothing.
// None of the six may be called from inside ProcessVoTrackingAlgo (from the
// accelerator's AivProcess): such a call does nothing and returns -1 where
// the function returns a value (see AivParam above).
//
// CreateVoTrackingAlgo: 0 when the instance was created; -1 when one exists
//   already (that one is kept) or creation failed (the instance then refuses
//   every frame: call DestroyVoTrackingAlgo before trying again). The control file
//   VoTrackingConfig.xml and the model files are read here, once, from the
//   device folder; a missing or unreadable control file still gives 0, with
//   the algorithm switched off (see ProcessVoTrackingAlgo).
// StartVoTrackingAlgo: 0 with an instance, -1 without; it only logs, and
//   frames are processed whether or not it was called.
// ProcessVoTrackingAlgo: tracks one frame.
//   0:  the frame was taken; out holds this frame's result (when the control
//       file switches algoEnable off, out is left as it was).
//   TK_ALGO_DISABLED (1): the frame was taken but nothing is tracked because
//       the control file could not be read at creation; out is untouched. The
//       creation log line "load xml fail, ALGO DISABLED!" names the file.
//   -1: refused, out untouched: no instance, creation failed, in or out null,
//       imageData null, or width or height below 1 (the log line names it),
//       or a call from inside the accelerator's AivProcess.
// ClearUpVoTrackingAlgo: every mode forgets its target and its counters; the
//   next frame starts from idle. A touch already seen does not restart: only
//   a new touchId does.
// StopVoTrackingAlgo: only logs; the instance stays as it is.
// DestroyVoTrackingAlgo: releases the instance, its trackers and models and
//   the share of aivContext it held; harmless without an instance.
#ifdef __cplusplus
extern "C" {
#endif
VOTRACKING_EXPORT int CreateVoTrackingAlgo(void);
VOTRACKING_EXPORT int StartVoTrackingAlgo(void);
VOTRACKING_EXPORT int ProcessVoTrackingAlgo(TKParamIn *in, TKParamOut *out);
VOTRACKING_EXPORT void ClearUpVoTrackingAlgo(void);
VOTRACKING_EXPORT void StopVoTrackingAlgo(void);
VOTRACKING_EXPORT void DestroyVoTrackingAlgo(void);
#ifdef __cplusplus
}
#endif

// The host reads and writes these records at fixed byte positions.
static_assert(sizeof(void *) == 8, "the records assume 8-byte pointers");
static_assert(sizeof(TKRect) == 16 && offsetof(TKRect, x) == 0 && offsetof(TKRect, y) == 4 &&
                  offsetof(TKRect, width) == 8 && offsetof(TKRect, height) == 12,
              "TKRect layout");
static_assert(sizeof(TKPoint) == 8 && offsetof(TKPoint, y) == 4, "TKPoint layout");
static_assert(sizeof(TrackingPoint) == 8 && offsetof(TrackingPoint, y) == 4, "TrackingPoint layout");
static_assert(sizeof(TKObject) == 24 && offsetof(TKObject, rect) == 0 && offsetof(TKObject, score) == 16 &&
                  offsetof(TKObject, label) == 20,
              "TKObject layout");
static_assert(sizeof(TKAivBuffer) == 16 && offsetof(TKAivBuffer, addr) == 0 && offsetof(TKAivBuffer, size) == 8,
              "TKAivBuffer layout");
static_assert(sizeof(AivParam) == 24 && offsetof(AivParam, addr) == 0 && offsetof(AivParam, capacity) == 8 &&
                  offsetof(AivParam, length) == 12 && offsetof(AivParam, kind) == 16 &&
                  offsetof(AivParam, refresh) == 20,
              "AivParam layout");
#ifdef __cplusplus
static_assert(sizeof(std::shared_ptr<TKAivContext>) == 16, "aivContext is a pointer and a control block");
static_assert(std::is_standard_layout<TKParamIn>::value && std::is_standard_layout<TKParamOut>::value,
              "offsets of the records must be well defined");
#else
static_assert(sizeof(TKAivContextHandle) == 16, "aivContext is a pointer and a control block");
#endif

static_assert(offsetof(TKParamIn, width) == 0, "TKParamIn.width");
static_assert(offsetof(TKParamIn, height) == 4, "TKParamIn.height");
static_assert(offsetof(TKParamIn, frameRate) == 16, "TKParamIn.frameRate");
static_assert(offsetof(TKParamIn, rotateAngle) == 20, "TKParamIn.rotateAngle");
static_assert(offsetof(TKParamIn, imageData) == 24, "TKParamIn.imageData");
static_assert(offsetof(TKParamIn, odTrackingMode) == 32, "TKParamIn.odTrackingMode");
static_assert(offsetof(TKParamIn, smartZoomState) == 36, "TKParamIn.smartZoomState");
static_assert(offsetof(TKParamIn, smartZoomRect) == 40, "TKParamIn.smartZoomRect");
static_assert(offsetof(TKParamIn, touchId) == 68, "TKParamIn.touchId");
static_assert(offsetof(TKParamIn, touchTrackingOn) == 72, "TKParamIn.touchTrackingOn");
static_assert(offsetof(TKParamIn, touchRect) == 76, "TKParamIn.touchRect");
static_assert(offsetof(TKParamIn, objectNum) == 96, "TKParamIn.objectNum");
static_assert(offsetof(TKParamIn, objects) == 100, "TKParamIn.objects");
static_assert(offsetof(TKParamIn, aiodBuffer) == 344, "TKParamIn.aiodBuffer");
static_assert(offsetof(TKParamIn, aiodWidth) == 352, "TKParamIn.aiodWidth");
static_assert(offsetof(TKParamIn, aiodHeight) == 356, "TKParamIn.aiodHeight");
static_assert(offsetof(TKParamIn, odInfoValid) == 368, "TKParamIn.odInfoValid");
static_assert(offsetof(TKParamIn, streamType) == 372, "TKParamIn.streamType");
static_assert(offsetof(TKParamIn, globalState) == 656, "TKParamIn.globalState");
static_assert(offsetof(TKParamIn, sceneChangeState) == 660, "TKParamIn.sceneChangeState");
static_assert(offsetof(TKParamIn, motionReserved) == 664, "TKParamIn.motionReserved");
static_assert(offsetof(TKParamIn, homography) == 668, "TKParamIn.homography");
static_assert(offsetof(TKParamIn, motionRect) == 716, "TKParamIn.motionRect");
static_assert(offsetof(TKParamIn, szRoiRect) == 732, "TKParamIn.szRoiRect");
static_assert(offsetof(TKParamIn, szRoiLabel) == 752, "TKParamIn.szRoiLabel");
static_assert(offsetof(TKParamIn, szRoiConfidence) == 756, "TKParamIn.szRoiConfidence");
static_assert(offsetof(TKParamIn, borderMarginX) == 1384, "TKParamIn.borderMarginX");
static_assert(offsetof(TKParamIn, borderMarginY) == 1388, "TKParamIn.borderMarginY");
static_assert(offsetof(TKParamIn, zoomRatio) == 1392, "TKParamIn.zoomRatio");
static_assert(offsetof(TKParamIn, normalOdOff) == 1396, "TKParamIn.normalOdOff");
static_assert(offsetof(TKParamIn, aivBuffers) == 1400, "TKParamIn.aivBuffers");
static_assert(offsetof(TKParamIn, aivContext) == 1608, "TKParamIn.aivContext");
static_assert(offsetof(TKParamIn, useAiv) == 1872, "TKParamIn.useAiv");
static_assert(sizeof(TKParamIn) == 1880, "TKParamIn size");

static_assert(offsetof(TKParamOut, rect) == 0, "TKParamOut.rect");
static_assert(offsetof(TKParamOut, trackingType) == 16, "TKParamOut.trackingType");
static_assert(offsetof(TKParamOut, label) == 20, "TKParamOut.label");
static_assert(offsetof(TKParamOut, confidence) == 24, "TKParamOut.confidence");
static_assert(offsetof(TKParamOut, predictNum) == 656, "TKParamOut.predictNum");
static_assert(offsetof(TKParamOut, predictRects) == 660, "TKParamOut.predictRects");
static_assert(offsetof(TKParamOut, trackingValid) == 708, "TKParamOut.trackingValid");
static_assert(offsetof(TKParamOut, modelRunState) == 712, "TKParamOut.modelRunState");
static_assert(offsetof(TKParamOut, imageWidth) == 716, "TKParamOut.imageWidth");
static_assert(offsetof(TKParamOut, imageHeight) == 720, "TKParamOut.imageHeight");
static_assert(offsetof(TKParamOut, trackCnt) == 724, "TKParamOut.trackCnt");
static_assert(offsetof(TKParamOut, nearBorder) == 728, "TKParamOut.nearBorder");
static_assert(offsetof(TKParamOut, lowConfidence) == 729, "TKParamOut.lowConfidence");
static_assert(sizeof(TKParamOut) == 732, "TKParamOut size");

#endif // VO_TRACKING_H
