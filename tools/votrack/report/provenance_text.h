// How a report tells what made its figures: every folder's build, command,
// machine and load, and a mark on the times of runs that had more worker
// processes than cores.
#ifndef VOTRACK_PROVENANCE_TEXT_H
#define VOTRACK_PROVENANCE_TEXT_H

#include "manifest.h"

#include <string>

namespace votrack {

// Some folder's runs had more workers than cores: its times waited for cores.
bool TimesContended(const Manifest &manifest);
// What the mark on the time columns means; empty when there is none.
std::string ContentionNote(const Manifest &manifest);

// A line per folder, for results.txt; says so when none was recorded.
std::string ProvenanceText(const Manifest &manifest);
// The same as a table.
std::string ProvenanceHtml(const Manifest &manifest);

} // namespace votrack

#endif // VOTRACK_PROVENANCE_TEXT_H
