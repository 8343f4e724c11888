// Ground truth of a benchmark sequence: groundtruth_rect.txt, one box
// "x,y,w,h" per frame with a 1-based top-left corner. Fields may be
// separated by commas, tabs or spaces.
#ifndef VOTRACK_GROUND_TRUTH_H
#define VOTRACK_GROUND_TRUTH_H

#include "media/box.h"

#include <string>
#include <vector>

namespace votrack {

// Boxes converted to 0-based coordinates. Blank lines at the end are allowed;
// any other line that is not four finite numbers with a positive width and
// height throws Error naming sourceName and the line number.
// Four numbers of one box line, split at commas (blanks around them allowed)
// or else at runs of tabs and blanks; false when it is not four numbers.
bool ParseBoxFields(const std::string &line, double (&values)[4]);

// The whole file; throws Error "<path>: cannot open the <what>".
std::string ReadTextFile(const std::string &path, const std::string &what);

std::vector<Box> ParseGroundTruth(const std::string &text, const std::string &sourceName);
std::vector<Box> LoadGroundTruth(const std::string &path);

} // namespace votrack

#endif // VOTRACK_GROUND_TRUTH_H
