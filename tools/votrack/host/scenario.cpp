/*
 * Turns a JSON scenario and command-line touches into the host inputs for each replayed frame. The
 * reader checks the document strictly and stores, per frame number, only the fields that change. A
 * cursor then starts from the defaults and walks those changes forward, so a value holds until a
 * later frame replaces it. A touch is handled apart from the other fields, since each one also
 * needs a new id. Errors in a document name the source and the place, while a bad touch option is
 * reported as a usage error.
 */
#include "host/scenario.h"

#include "common/error.h"
#include "common/text_parse.h"
#include "host/switches.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace votrack {
namespace {

using Json = nlohmann::json;

// Error reporting for one JSON document: every message names the file and
// where in it the fault lies.
class JsonReader {
public:
    explicit JsonReader(const std::string &source) : mSource(source) {}

    [[noreturn]] void Fail(const std::string &where, const std::string &what) const
    {
        throw Error(mSource + ": " + where + ": " + what);
    }

    // JSON 1.0 is refused, because the parser stores it as a floating-point number. The range is
    // tested on the 64-bit value before narrowing, so 2147483648 gives an error instead of
    // wrapping.
    int Int(const Json &value, const std::string &where) const
    {
        if (!value.is_number_integer()) {
            Fail(where, "expected an integer, got " + value.dump());
        }
        auto v = value.get<long long>();
        if (v < INT32_MIN || v > INT32_MAX) {
            Fail(where, "integer out of range: " + value.dump());
        }
        return static_cast<int>(v);
    }

    // Integers pass too, so a zoomRatio of 2 reads as 2.0.
    float Float(const Json &value, const std::string &where) const
    {
        if (!value.is_number()) {
            Fail(where, "expected a number, got " + value.dump());
        }
        return value.get<float>();
    }

    // With allowEmpty the size is not checked at all, so [0, 0, 0, 0] is accepted. A touch is read
    // without it and needs at least one pixel each way.
    TKRect Rect(const Json &value, const std::string &where, bool allowEmpty) const
    {
        if (!value.is_array() || value.size() != 4) {
            Fail(where, "expected [x, y, width, height], got " + value.dump());
        }
        TKRect rect{Int(value[0], where), Int(value[1], where), Int(value[2], where), Int(value[3], where)};
        if (!allowEmpty && (rect.width < 1 || rect.height < 1)) {
            Fail(where, "width and height must be at least 1, got " + value.dump());
        }
        return rect;
    }

    std::vector<TKObject> Objects(const Json &value, const std::string &where) const
    {
        if (!value.is_array()) {
            Fail(where, "expected a list of {\"rect\": [x, y, w, h], \"score\": s, \"label\": n}");
        }
        // Refusing a longer list here means no entry of a scenario is silently cut when the
        // fixed-size record is filled.
        if (value.size() > static_cast<size_t>(TK_MAX_OBJECT_NUM)) {
            Fail(where, "at most " + std::to_string(TK_MAX_OBJECT_NUM) + " objects fit in the record, got " +
                            std::to_string(value.size()));
        }
        std::vector<TKObject> objects;
        for (size_t i = 0; i < value.size(); ++i) {
            const Json &entry = value[i];
            std::string at = where + "[" + std::to_string(i) + "]";
            if (!entry.is_object()) {
                Fail(at, "expected {\"rect\": [x, y, w, h], \"score\": s, \"label\": n}");
            }
            // Zeroed first, so a score or label that is left out reads 0. Only the rect is
            // required, which is checked after the loop.
            TKObject object{};
            for (auto it = entry.begin(); it != entry.end(); ++it) {
                if (it.key() == "rect") {
                    object.rect = Rect(it.value(), at + ".rect", true);
                } else if (it.key() == "score") {
                    object.score = Float(it.value(), at + ".score");
                } else if (it.key() == "label") {
                    object.label = Int(it.value(), at + ".label");
                } else {
                    // An unknown key is an error, so a misspelt "lable" is reported and not
                    // quietly read as label 0.
                    Fail(at, "unknown key '" + it.key() + "' (known: rect, score, label)");
                }
            }
            if (!entry.contains("rect")) {
                Fail(at, "missing \"rect\"");
            }
            objects.push_back(object);
        }
        return objects;
    }

    // One field of DetectionInputs into `change`; false when `key` is not one.
    bool DetectionField(const std::string &key, const Json &value, const std::string &at, DetectionChange &change) const
    {
// The field list expands this once per integer field, using the name both as JSON key and as
// member, with that field's own bounds. A field added to the list is therefore parsed without a
// change here. The macro is undefined and defined again below because the rectangle list passes a
// single argument.
#define VOTRACK_FIELD(name, low, high)                                                                                 \
    if (key == #name) {                                                                                                \
        int v = Int(value, at);                                                                                        \
        if (v < (low) || v > (high)) {                                                                                 \
            Fail(at, "expected " + std::to_string(low) + " to " + std::to_string(high) + ", got " + value.dump());     \
        }                                                                                                              \
        change.name = v;                                                                                               \
        return true;                                                                                                   \
    }
        VOTRACK_DETECTION_INT_FIELDS(VOTRACK_FIELD)
#undef VOTRACK_FIELD
#define VOTRACK_FIELD(name)                                                                                            \
    if (key == #name) {                                                                                                \
        change.name = Rect(value, at, true);                                                                           \
        return true;                                                                                                   \
    }
        VOTRACK_DETECTION_RECT_FIELDS(VOTRACK_FIELD)
#undef VOTRACK_FIELD
        if (key == "homography") {
            if (!value.is_array() || value.size() != 9) {
                Fail(at, "expected 9 numbers (row-major 3x3), got " + value.dump());
            }
            // Filled completely before it is stored, with each element's index in the error text,
            // such as "homography[4]".
            std::array<float, 9> h{};
            for (size_t i = 0; i < h.size(); ++i) {
                h[i] = Float(value[i], at + "[" + std::to_string(i) + "]");
            }
            change.homography = h;
            return true;
        }
        return false;
    }

    // Reads the sticky host fields of one JSON object; `touch` only where allowed.
    ScenarioChange Change(const Json &value, const std::string &where, bool allowTouch) const
    {
        if (!value.is_object()) {
            Fail(where, "expected an object, got " + value.dump());
        }
        // Fields that the object does not name stay unset, which Apply and Merge take as "leave
        // the value alone".
        ScenarioChange change;
        for (auto it = value.begin(); it != value.end(); ++it) {
            const std::string &key = it.key();
            std::string at = where + "." + key;
            if (key == "frame") {
                continue; // read by the caller
            } else if (key == "touch" && allowTouch) {
                // Where touch is not allowed, as in the defaults, the key falls through the whole
                // chain and ends as an unknown key.
                change.touch = Rect(it.value(), at, false);
            } else if (key == "touchTrackingOn") {
                change.touchTrackingOn = Int(it.value(), at);
            } else if (key == "zoomRatio") {
                change.zoomRatio = Float(it.value(), at);
            } else if (key == "szRoiConfidence") {
                change.szRoiConfidence = Float(it.value(), at);
            } else if (key == "motionRect") {
                change.motionRect = Rect(it.value(), at, true);
            } else if (key == "objects") {
                change.objects = Objects(it.value(), at);
            } else if (key == "objectNum") {
                change.objectNum = Int(it.value(), at);
            } else if (key == "odInfoValid") {
                change.odInfoValid = Int(it.value(), at);
            } else if (DetectionField(key, it.value(), at, change.detection)) {
            } else {
                Fail(where, "unknown key '" + key + "' (known: " + std::string(allowTouch ? "frame, touch, " : "") +
                                "touchTrackingOn, zoomRatio, szRoiConfidence, motionRect, objects, objectNum, "
                                "odInfoValid, " +
                                DetectionFieldNames() + ")");
            }
        }
        return change;
    }

private:
    std::string mSource;
};

// Copies only the fields that are set, which is what makes inputs sticky: a zoomRatio set at frame
// 10 still holds at frame 20 if that entry changes only motionRect. The touch is not handled here,
// because it needs a new id; the cursor does that.
void Apply(const ScenarioChange &change, HostInputs &inputs)
{
    if (change.touchTrackingOn) {
        inputs.touchTrackingOn = *change.touchTrackingOn;
    }
    if (change.zoomRatio) {
        inputs.zoomRatio = *change.zoomRatio;
    }
    if (change.szRoiConfidence) {
        inputs.szRoiConfidence = *change.szRoiConfidence;
    }
    if (change.motionRect) {
        inputs.motionRect = *change.motionRect;
    }
    if (change.objects) {
        // Replaces the whole list; an empty list in the scenario therefore clears the objects.
        inputs.objects = *change.objects;
    }
    if (change.objectNum) {
        inputs.objectNum = *change.objectNum;
    }
    if (change.odInfoValid) {
        inputs.odInfoValid = *change.odInfoValid;
    }
    ApplyDetectionChange(change.detection, inputs.detection);
}

// Later changes of the same frame override earlier ones field by field.
void Merge(const ScenarioChange &later, ScenarioChange &into)
{
    // Generic because the fields are optionals of different types. An unset field in the later
    // change keeps the earlier value, so two entries for frame 5, one with zoomRatio and one with
    // objects, end up as one change with both.
    auto take = [](const auto &from, auto &to) {
        if (from) {
            to = from;
        }
    };
    take(later.touch, into.touch);
    take(later.touchTrackingOn, into.touchTrackingOn);
    take(later.zoomRatio, into.zoomRatio);
    take(later.szRoiConfidence, into.szRoiConfidence);
    take(later.motionRect, into.motionRect);
    take(later.objects, into.objects);
    take(later.objectNum, into.objectNum);
    take(later.odInfoValid, into.odInfoValid);
    MergeDetectionChange(later.detection, into.detection);
}

} // namespace

bool ParseRect(const std::string &text, TKRect &rect)
{
    std::vector<std::string> fields = Split(text, ',');
    if (fields.size() != 4) {
        return false;
    }
    // Parsed into a local array first, so the caller's rect is untouched when the result is false.
    int v[4];
    for (int i = 0; i < 4; ++i) {
        if (!ParseInt(fields[i], v[i])) {
            return false;
        }
    }
    if (v[2] < 1 || v[3] < 1) {
        return false;
    }
    rect = TKRect{v[0], v[1], v[2], v[3]};
    return true;
}

bool ParseTouchRect(const std::string &text, TKRect &rect)
{
    std::vector<std::string> fields = Split(text, ',');
    if (fields.size() != 4) {
        return false;
    }
    long v[4];
    for (int i = 0; i < 4; ++i) {
        const std::string field = Trim(fields[i]);
        char *end = nullptr;
        const double number = std::strtod(field.c_str(), &end);
        // An empty field needs its own test, because strtod on "" also stops at the terminator.
        // Text after the number, such as "12px", fails on *end. The bound of 1e7 keeps the rounded
        // value well inside 32 bits.
        if (field.empty() || *end != '\0' || !std::isfinite(number) || std::fabs(number) > 1e7) {
            return false;
        }
        // A host hands the library whole pixels; a box copied from a
        // ground-truth file may carry decimals.
        v[i] = std::lround(number);
    }
    // Tested after rounding: a width of 0.4 becomes 0 and is refused, while 0.5 becomes 1 and
    // passes. Negative x and y are allowed.
    if (v[2] < 1 || v[3] < 1) {
        return false;
    }
    rect = TKRect{static_cast<int32_t>(v[0]), static_cast<int32_t>(v[1]), static_cast<int32_t>(v[2]),
                  static_cast<int32_t>(v[3])};
    return true;
}

// Builds the scenario in a local object, so a fault anywhere in the document throws and no
// half-read scenario reaches the caller. All three sections are optional; an empty object gives a
// scenario without changes.
Scenario Scenario::FromJson(const std::string &text, const std::string &sourceName)
{
    JsonReader reader(sourceName);
    Json doc;
    try {
        doc = Json::parse(text);
    } catch (const Json::parse_error &e) {
        // The library's text reads "[json.exception.parse_error.101] parse error at line 3, column 5: ...".
        std::string what = e.what();
        size_t pos = what.find("] ");
        throw Error(sourceName + ": " + (pos == std::string::npos ? what : what.substr(pos + 2)));
    }
    if (!doc.is_object()) {
        reader.Fail("top level", "expected an object with \"frames\" (and optionally \"config\", \"defaults\")");
    }

    Scenario scenario;
    for (auto it = doc.begin(); it != doc.end(); ++it) {
        const std::string &key = it.key();
        if (key == "config") {
            if (!it.value().is_object()) {
                reader.Fail("config", "expected an object of switches, e.g. {\"algoEnable\": 1}");
            }
            // Serves only to test each name and value with the rules of Switches. What is kept in
            // mConfig is just the switches the document names, so the rest can still be told apart
            // as not set.
            Switches check;
            for (auto sw = it.value().begin(); sw != it.value().end(); ++sw) {
                int value = reader.Int(sw.value(), "config." + sw.key());
                try {
                    check.Set(sw.key(), value);
                } catch (const Error &e) {
                    // Set knows nothing of the document, so its message is thrown again with the
                    // source name and section in front.
                    reader.Fail("config", e.what());
                }
                scenario.mConfig[sw.key()] = value;
            }
        } else if (key == "defaults") {
            // Laid over the initial HostInputs values, so a default that is not given keeps its
            // built-in value.
            Apply(reader.Change(it.value(), "defaults", false), scenario.mDefaults);
        } else if (key == "frames") {
            if (!it.value().is_array()) {
                reader.Fail("frames", "expected a list of {\"frame\": N, ...}");
            }
            for (size_t i = 0; i < it.value().size(); ++i) {
                const Json &entry = it.value()[i];
                std::string where = "frames[" + std::to_string(i) + "]";
                if (!entry.is_object() || !entry.contains("frame")) {
                    reader.Fail(where, "expected an object with \"frame\": N");
                }
                int frame = reader.Int(entry["frame"], where + ".frame");
                if (frame < 1) {
                    reader.Fail(where + ".frame", "frames are numbered from 1, got " + std::to_string(frame));
                }
                ScenarioChange change = reader.Change(entry, where, true);
                // Creates an empty slot at the first mention of a frame. Entries may come in any
                // order in the list, and several may share one frame.
                ScenarioChange &slot = scenario.mChanges[frame];
                // Must come before Merge, which would let the later touch replace the earlier one
                // without a word.
                if (change.touch && slot.touch) {
                    reader.Fail(where, "a second touch at frame " + std::to_string(frame));
                }
                Merge(change, slot);
            }
        } else {
            reader.Fail("top level", "unknown key '" + key + "' (known: config, defaults, frames)");
        }
    }
    return scenario;
}

Scenario Scenario::FromFile(const std::string &path)
{
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        throw Error(path + ": cannot open the scenario file");
    }
    std::ostringstream text;
    // An empty file gives empty text, which the parser then rejects with an error that names the
    // path.
    text << file.rdbuf();
    if (file.bad()) {
        throw Error(path + ": cannot read the scenario file");
    }
    return FromJson(text.str(), path);
}

void Scenario::AddTouchOption(const std::string &option)
{
    size_t colon = option.find(':');
    int frame = 0;
    TKRect rect{};
    // "12:100,80,40.6,60" gives frame 12 and the box 100,80,41,60. The missing colon is tested
    // first, since the substrings after it depend on its position.
    if (colon == std::string::npos || !ParseInt(option.substr(0, colon), frame) || frame < 1 ||
        !ParseTouchRect(option.substr(colon + 1), rect)) {
        throw UsageError("--touch expects FRAME:X,Y,W,H (frame from 1, width and height at least 1; decimals are "
                         "rounded), got '" +
                         option + "'");
    }
    AddTouch(frame, rect, "--touch " + option);
}

// Adds to whatever the slot already holds, so a touch can join a frame whose other fields came
// from the file. A touch that the file already has there counts as a second one and is refused.
// The frame number and box size are not checked here; the caller must pass valid ones.
void Scenario::AddTouch(int frame, const TKRect &rect, const std::string &where)
{
    ScenarioChange &slot = mChanges[frame];
    if (slot.touch) {
        throw UsageError(where + ": a second touch at frame " + std::to_string(frame));
    }
    slot.touch = rect;
}

bool Scenario::HasTouch() const
{
    return !TouchFrames().empty();
}

std::vector<int> Scenario::TouchFrames() const
{
    std::vector<int> frames;
    // Slots without a touch are skipped, since a frame may be listed only for its other fields.
    for (const auto &entry : mChanges) {
        if (entry.second.touch) {
            frames.push_back(entry.first);
        }
    }
    return frames;
}

// mNext points into the scenario's own changes, so the scenario must outlive the cursor.
ScenarioCursor::ScenarioCursor(const Scenario &scenario)
    : mScenario(scenario), mCurrent(scenario.Defaults()), mNext(scenario.Changes().begin())
{
}

// Call with rising frame numbers: changes are consumed once and an earlier frame does not rewind
// them. The reference is to mCurrent, so the next call can alter what it shows; copy it to keep or
// modify a frame's inputs.
const HostInputs &ScenarioCursor::At(int frame)
{
    // Catches up on skipped frames too, and relies on the changes being sorted by frame. With
    // touches at 3 and 8, a jump from frame 1 to 10 uses up two ids but leaves only the box of
    // frame 8.
    while (mNext != mScenario.Changes().end() && mNext->first <= frame) {
        const ScenarioChange &change = mNext->second;
        if (change.touch) {
            // Each touch takes a fresh id, so touching the same box twice still differs. Id and
            // box then stay in the inputs of later frames until the next touch.
            mCurrent.touchId = mNextTouchId++;
            mCurrent.touchRect = *change.touch;
        }
        Apply(change, mCurrent);
        ++mNext;
    }
    return mCurrent;
}

} // namespace votrack
