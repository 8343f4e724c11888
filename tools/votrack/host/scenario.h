// The host's side of a replay: which touch, switch, zoom, confirmation,
// motion box and detector results the camera host hands the library on each
// frame.
//
// A scenario is a list of changes keyed by frame number (1-based, as image
// sequences are numbered). Every host field is sticky: a change holds from
// its frame on until another change replaces it, the way a camera host keeps
// its state between frames. A touch is an event: it takes a new touchId
// (1, 2, 3, ... in frame order) and its box, which the host then keeps
// reporting under that id.
#ifndef VOTRACK_SCENARIO_H
#define VOTRACK_SCENARIO_H

#include "host/detection_inputs.h"
#include "vo_tracking.h"

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace votrack {

// The host fields of TKParamIn that a scenario drives.
struct HostInputs {
    int touchId = 0;
    TKRect touchRect{};
    int touchTrackingOn = 1;
    float zoomRatio = 1.0f;
    float szRoiConfidence = 1.0f; // host confirmation kept high: only the tracker's own rules end tracking
    TKRect motionRect{};
    std::vector<TKObject> objects;
    std::optional<int> objectNum; // written as given; otherwise objects.size()
    int odInfoValid = 0;
    DetectionInputs detection;
};

// One frame's changes; unset fields keep their value.
struct ScenarioChange {
    std::optional<TKRect> touch;
    std::optional<int> touchTrackingOn;
    std::optional<float> zoomRatio;
    std::optional<float> szRoiConfidence;
    std::optional<TKRect> motionRect;
    std::optional<std::vector<TKObject>> objects;
    std::optional<int> objectNum;
    std::optional<int> odInfoValid;
    DetectionChange detection;
};

class Scenario {
public:
    // Reads a JSON scenario; throws Error naming sourceName on any fault.
    //   {"config":   {"algoEnable": 1, ...},                  optional switches
    //    "defaults": {"zoomRatio": 1.0, ...},                 optional, frame 0
    //    "frames":   [{"frame": 630, "touch": [x, y, w, h]},
    //                 {"frame": 700, "zoomRatio": 2.0}, ...]}
    static Scenario FromJson(const std::string &text, const std::string &sourceName);
    static Scenario FromFile(const std::string &path);

    // --touch FRAME:X,Y,W,H; throws UsageError.
    void AddTouchOption(const std::string &option);
    void AddTouch(int frame, const TKRect &rect, const std::string &where);

    const std::map<std::string, int> &Config() const { return mConfig; }
    const HostInputs &Defaults() const { return mDefaults; }
    const std::map<int, ScenarioChange> &Changes() const { return mChanges; }
    bool HasTouch() const;
    std::vector<int> TouchFrames() const;
    bool Empty() const { return mChanges.empty(); }

private:
    std::map<std::string, int> mConfig;
    HostInputs mDefaults;
    std::map<int, ScenarioChange> mChanges;
};

// Walks a scenario frame by frame, in increasing frame order.
class ScenarioCursor {
public:
    explicit ScenarioCursor(const Scenario &scenario);
    // The host inputs of frame `frame` (every change at or before it applied).
    const HostInputs &At(int frame);

private:
    const Scenario &mScenario;
    HostInputs mCurrent;
    std::map<int, ScenarioChange>::const_iterator mNext;
    int mNextTouchId = 1;
};

// Parses "X,Y,W,H" (integers, width and height at least 1); false otherwise.
bool ParseRect(const std::string &text, TKRect &rect);
// The same with decimals allowed, each rounded to the nearest whole pixel.
bool ParseTouchRect(const std::string &text, TKRect &rect);

} // namespace votrack

#endif // VOTRACK_SCENARIO_H
