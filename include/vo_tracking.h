// Public interface of libVoTracking: the per-frame records shared with the
// camera host and the six exported functions. A host compiles against this
// header alone, in C (C99 or later) or in C++ (C++17).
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

// One detector result.
struct TKObject {
    TKRect rect;
    float score;
    int32_t label;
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
VOTRACKING_CONSTANT(TK_AIV_BUFFER_NUM, 13)
VOTRACKING_CONSTANT(TK_PREDICT_NUM, 3)

struct TKParamIn {
    int32_t width;
    int32_t height;
    uint8_t reserved8[8];
    int32_t frameRate;
    int32_t rotateAngle;
    uint8_t *imageData;
    int32_t odTrackingMode;
    int32_t smartZoomState;
    TKRect smartZoomRect;
    uint8_t reserved56[12];
    int32_t touchId;
    int32_t touchTrackingOn;
    TKRect touchRect;
    uint8_t reserved92[4];
    int32_t objectNum;
    TKObject objects[TK_MAX_OBJECT_NUM];
    uint8_t reserved340[4];
    uint8_t *aiodBuffer;
    int32_t aiodWidth;
    int32_t aiodHeight;
    uint8_t reserved360[8];
    uint8_t odInfoValid;
    uint8_t reserved369[3];
    uint32_t streamType;
    uint8_t reserved376[280];
    int32_t globalState;
    int32_t sceneChangeState;
    int32_t motionReserved;
    float homography[9];
    uint8_t reserved704[12];
    TKRect motionRect;
    TKRect szRoiRect;
    uint8_t reserved748[4];
    int32_t szRoiLabel;
    float szRoiConfidence;
    uint8_t reserved760[624];
    int32_t borderMarginX;
    int32_t borderMarginY;
    float zoomRatio;
    uint8_t normalOdOff;
    uint8_t reserved1397[3];
    TKAivBuffer aivBuffers[TK_AIV_BUFFER_NUM];
#ifdef __cplusplus
    std::shared_ptr<TKAivContext> aivContext;
#else
    TKAivContextHandle aivContext;
#endif
    uint8_t reserved1624[248];
    uint8_t useAiv;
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

struct TKParamOut {
    TKRect rect;
    int32_t trackingType; // a TKTrackingType
    int32_t label;
    float confidence;
    uint8_t reserved28[628];
    int32_t predictNum;
    TKRect predictRects[TK_PREDICT_NUM];
    int32_t trackingValid;
    int32_t modelRunState;
    int32_t imageWidth;
    int32_t imageHeight;
    int32_t trackCnt;
    uint8_t nearBorder;
    uint8_t lowConfidence;
    uint8_t reserved730[2];
};

// The host calls these six functions from one thread, or serialises them: the
// library takes no lock around its one process-wide instance.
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
