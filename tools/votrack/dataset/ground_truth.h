// The text of box files (ground truth, results): one box per line, its fields
// separated by commas, tabs or spaces. dataset/sequence_truth.h reads a
// ground truth of any layout with them.
#ifndef VOTRACK_GROUND_TRUTH_H
#define VOTRACK_GROUND_TRUTH_H

#include "media/box.h"

#include <string>
#include <vector>

namespace votrack {

// The fields of one box line, split at commas (blanks around them allowed)
// or else at runs of tabs and blanks.
std::vector<std::string> SplitBoxFields(const std::string &line);

// Four numbers of one box line; false when it is not four numbers.
bool ParseBoxFields(const std::string &line, double (&values)[4]);

// The whole file; throws Error "<path>: cannot open the <what>".
std::string ReadTextFile(const std::string &path, const std::string &what);

} // namespace votrack

#endif // VOTRACK_GROUND_TRUTH_H
