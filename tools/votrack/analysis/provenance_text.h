// How a report tells what made its figures: every folder's build, command,
// machine and load, and a mark on the times of runs that had more worker
// processes than cores.
#ifndef VOTRACK_PROVENANCE_TEXT_H
#define VOTRACK_PROVENANCE_TEXT_H

#include "analysis/manifest.h"

#include <string>
#include <vector>

namespace votrack {

// Some folder's runs had more workers than cores: its times waited for cores.
bool TimesContended(const Manifest &manifest);
// What the mark on the time columns means; empty when there is none.
std::string ContentionNote(const Manifest &manifest);

// A line per folder, for results.txt; says so when none was recorded.
std::string ProvenanceText(const Manifest &manifest);
// "1.00/0.50/0.25", "unknown" for none.
std::string LoadAverages(const std::vector<double> &loads);

} // namespace votrack

#endif // VOTRACK_PROVENANCE_TEXT_H
