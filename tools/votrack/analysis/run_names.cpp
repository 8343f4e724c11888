/*
 * Throws when two runs share a name, since both would write the same result file.
 */
#include "analysis/run_names.h"

#include "common/error.h"

#include <map>

namespace votrack {

void RefuseSharedRunNames(const std::vector<NamedRun> &runs)
{
    std::map<std::string, const NamedRun *> byName;
    for (const NamedRun &run : runs) {
        const auto inserted = byName.emplace(run.name, &run);
        // emplace keeps the earlier entry, so on a clash inserted.first leads to the first run of
        // that name and the error can name both sources.
        if (!inserted.second) {
            throw Error(inserted.first->second->source + " and " + run.source + " both write results/<tracker>/" +
                        run.name + ".txt: give the folder that holds both, so that each is named by its path below it");
        }
    }
}

} // namespace votrack
