// Ground truth of a benchmark sequence: groundtruth_rect.txt, one box
// "x,y,w,h" per frame with a 1-based top-left corner. Fields may be
// separated by commas, tabs or spaces.
#ifndef VOTRACK_GROUND_TRUTH_H
#define VOTRACK_GROUND_TRUTH_H

#include "metrics.h"

#include <string>
#include <vector>

namespace votrack {

// Boxes converted to 0-based coordinates. Blank lines at the end are allowed;
// any other line that is not four finite numbers with a positive width and
// height throws Error naming sourceName and the line number.
std::vector<Box> ParseGroundTruth(const std::string &text, const std::string &sourceName);
std::vector<Box> LoadGroundTruth(const std::string &path);

} // namespace votrack

#endif // VOTRACK_GROUND_TRUTH_H
