// The report's section on the two-sided measure: the picture, the table
// (overall, per attribute, per sequence) and the library's stops.
#ifndef VOTRACK_TWO_SIDED_SECTION_H
#define VOTRACK_TWO_SIDED_SECTION_H

#include "analysis/two_sided_tables.h"

#include <string>
#include <vector>

namespace votrack {

// `plotHtml`: the picture, already a part of the page.
std::string TwoSidedSection(const Evaluation &evaluation, const std::vector<TwoSidedRow> &rows,
                            const std::string &plotHtml);

} // namespace votrack

#endif // VOTRACK_TWO_SIDED_SECTION_H
