// What votrack tune sweeps: control-file keys, each over whole values
// A, A+STEP, ... up to B, and every combination of them.
#ifndef VOTRACK_TUNE_SWEEP_H
#define VOTRACK_TUNE_SWEEP_H

#include <string>
#include <utility>
#include <vector>

namespace votrack {

struct SweepKey {
    std::string key;
    std::vector<int> values;
};

// "KEY=A:B:STEP" (whole numbers, A <= B, STEP > 0, KEY a key the control
// file carries); throws UsageError naming --sweep.
SweepKey ParseSweep(const std::string &option);

using Setting = std::vector<std::pair<std::string, int>>;

// At most this many settings: each is a whole evaluation.
constexpr size_t kMaxSettings = 200;

// Every combination, the first key changing slowest; throws UsageError for
// a key swept twice or more than kMaxSettings combinations.
std::vector<Setting> SweepSettings(const std::vector<SweepKey> &keys);

// "keepLowRun=10 keepLowPercent=50".
std::string SettingText(const Setting &setting);

} // namespace votrack

#endif // VOTRACK_TUNE_SWEEP_H
