/*
 * Checks that sequences whose names would give the same result file are refused with a message
 * naming both folders, while equal folder names under different parents pass as long as the run
 * names differ.
 */
#include "analysis/run_names.h"
#include "common/error.h"

#include <gtest/gtest.h>

using namespace votrack;

namespace {

TEST(RunNamesTest, TwoRunsOfOneFileAreRefused)
{
    EXPECT_NO_THROW(RefuseSharedRunNames({{"dupA/seqC", "/d/dupA/seqC"}, {"dupB/seqC", "/d/dupB/seqC"}}));
    try {
        RefuseSharedRunNames({{"seqA", "/d/a/seqA"}, {"seqC", "/d/dupA/seqC"}, {"seqC", "/d/dupB/seqC"}});
        ADD_FAILURE();
    } catch (const Error &e) {
        EXPECT_STREQ(e.what(), "/d/dupA/seqC and /d/dupB/seqC both write results/<tracker>/seqC.txt: give the "
                               "folder that holds both, so that each is named by its path below it");
    }
}

} // namespace
