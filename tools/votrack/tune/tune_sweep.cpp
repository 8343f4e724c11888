/*
 * Turns sweep options into the list of settings to evaluate. ParseSweep checks one option and
 * expands its range; SweepSettings then multiplies the parsed keys into combinations. Both enforce
 * kMaxSettings and report misuse as UsageError, before any evaluation is started.
 */
#include "tune/tune_sweep.h"

#include "common/error.h"
#include "common/text_parse.h"
#include "host/switches.h"

namespace votrack {

SweepKey ParseSweep(const std::string &option)
{
    const std::string usage = "--sweep expects KEY=A:B:STEP (whole numbers, A <= B, STEP > 0), got '" + option + "'";
    const size_t eq = option.find('=');
    if (eq == std::string::npos || eq == 0) {
        throw UsageError(usage);
    }
    SweepKey sweep;
    sweep.key = option.substr(0, eq);
    const std::vector<std::string> parts = Split(option.substr(eq + 1), ':');
    int from = 0, to = 0, step = 0;
    if (parts.size() != 3 || !ParseInt(parts[0], from) || !ParseInt(parts[1], to) || !ParseInt(parts[2], step) ||
        from > to || step <= 0) {
        throw UsageError(usage);
    }
    try {
        // Tries the key on a throwaway Switches, so an unknown one is reported here; the Error is
        // rethrown as a UsageError that names the option.
        Switches().Set(sweep.key, from);
    } catch (const Error &e) {
        throw UsageError(std::string("--sweep: ") + e.what());
    }
    // Counts in long long, since v + step may pass the int range when B is near its top. 10:35:10
    // gives 10, 20, 30 and ends at 40.
    for (long long v = from; v <= to; v += step) {
        sweep.values.push_back(static_cast<int>(v));
        // Checked inside the loop, so a huge range stops at value 201 instead of filling memory.
        if (sweep.values.size() > kMaxSettings) {
            throw UsageError("--sweep " + sweep.key + ": more than " + std::to_string(kMaxSettings) +
                             " values; a coarser STEP");
        }
    }
    return sweep;
}

std::vector<Setting> SweepSettings(const std::vector<SweepKey> &keys)
{
    // Starts from one empty setting, the neutral element of the product; starting from none would
    // leave nothing to extend.
    std::vector<Setting> settings{Setting{}};
    for (size_t k = 0; k < keys.size(); ++k) {
        for (size_t j = 0; j < k; ++j) {
            if (keys[j].key == keys[k].key) {
                throw UsageError("--sweep " + keys[k].key + " is given twice");
            }
        }
        // Tested before the combinations are built.
        if (settings.size() * keys[k].values.size() > kMaxSettings) {
            throw UsageError("--sweep: more than " + std::to_string(kMaxSettings) +
                             " settings, each a whole evaluation; coarser steps or fewer keys");
        }
        std::vector<Setting> longer;
        for (const Setting &setting : settings) {
            for (int value : keys[k].values) {
                Setting next = setting;
                next.emplace_back(keys[k].key, value);
                longer.push_back(next);
            }
        }
        settings = longer;
    }
    return settings;
}

std::string SettingText(const Setting &setting)
{
    std::string text;
    for (const auto &entry : setting) {
        text += (text.empty() ? "" : " ") + entry.first + "=" + std::to_string(entry.second);
    }
    return text;
}

} // namespace votrack
