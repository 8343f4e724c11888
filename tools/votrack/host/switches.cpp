/*
 * Keeps integer settings by name and renders them as an XML control text or a one-line summary. A
 * name is looked up in two fixed key lists, and its position there indexes the value arrays that
 * run parallel to them. Text assignments pass through Apply into Set, the same path the
 * constructor takes for its defaults. Setting an opt-in key also marks it as set, and both
 * renderings leave out opt-in keys without that mark.
 */
#include "host/switches.h"

#include "common/error.h"
#include "common/text_parse.h"

#include <sstream>

namespace votrack {
namespace {

// The key's position among `keys`; -1 when it is not one of them.
template <size_t N> int KeyIndex(const std::array<const char *, N> &keys, const std::string &key)
{
    for (size_t i = 0; i < N; ++i) {
        if (key == keys[i]) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

} // namespace

// The empty braces zero the array, which has no initializer of its own; without them the switches
// not set below would hold indeterminate values.
Switches::Switches() : mValues{}
{
    Set("algoEnable", 1);
    Set("touchTracking", 1);
    Set("motionTracking", 1);
}

void Switches::Set(const std::string &key, int value)
{
    int optIn = KeyIndex(kOptInKeys, key);
    if (optIn >= 0) {
        mOptInValues[optIn] = value;
        // The mark is separate from the value, so an opt-in key set to 0 is still written, as
        // value 0.
        mOptInSet[optIn] = true;
        return;
    }
    int index = KeyIndex(kKeys, key);
    if (index < 0) {
        std::string known;
        for (const char *k : kKeys) {
            known += known.empty() ? "" : ", ";
            known += k;
        }
        for (const char *k : kOptInKeys) {
            // kKeys is not empty, so the list already has text and the separator needs no test.
            known += ", ";
            known += k;
        }
        throw Error("unknown switch '" + key + "' (known: " + known + ")");
    }
    mValues[index] = value;
}

int Switches::Get(const std::string &key) const
{
    int optIn = KeyIndex(kOptInKeys, key);
    if (optIn >= 0) {
        return mOptInValues[optIn];
    }
    int index = KeyIndex(kKeys, key);
    // An unknown key reads as 0, where Set would throw.
    return index < 0 ? 0 : mValues[index];
}

void Switches::Apply(const std::string &assignment)
{
    size_t eq = assignment.find('=');
    // Position 0 would mean an empty key. "keepLowRun=5" splits at 10 into "keepLowRun" and "5".
    if (eq == std::string::npos || eq == 0) {
        throw UsageError("--config expects KEY=VALUE, got '" + assignment + "'");
    }
    std::string key = assignment.substr(0, eq);
    int value = 0;
    if (!ParseInt(assignment.substr(eq + 1), value)) {
        throw UsageError("--config " + key + ": value '" + assignment.substr(eq + 1) + "' is not an integer");
    }
    try {
        Set(key, value);
    } catch (const Error &e) {
        // An unknown key thus reaches the caller as the same type as a malformed assignment.
        throw UsageError(std::string("--config: ") + e.what());
    }
}

std::string Switches::ControlFileText() const
{
    std::ostringstream text;
    text << "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
         << "<!-- Written by votrack; rewritten on every run. -->\n"
         << "<VoTrackingConfig>\n"
         << "    <AlgoControl>\n";
    for (size_t i = 0; i < kKeys.size(); ++i) {
        text << "        <item name=\"" << kKeys[i] << "\" value=\"" << mValues[i] << "\"/>\n";
    }
    for (size_t i = 0; i < kOptInKeys.size(); ++i) {
        if (mOptInSet[i]) {
            text << "        <item name=\"" << kOptInKeys[i] << "\" value=\"" << mOptInValues[i] << "\"/>\n";
        }
    }
    text << "    </AlgoControl>\n"
         << "</VoTrackingConfig>\n";
    return text.str();
}

std::string Switches::Describe() const
{
    std::string text;
    for (size_t i = 0; i < kKeys.size(); ++i) {
        text += (i == 0 ? "" : " ");
        text += std::string(kKeys[i]) + "=" + std::to_string(mValues[i]);
    }
    for (size_t i = 0; i < kOptInKeys.size(); ++i) {
        if (mOptInSet[i]) {
            text += " " + std::string(kOptInKeys[i]) + "=" + std::to_string(mOptInValues[i]);
        }
    }
    return text;
}

} // namespace votrack
