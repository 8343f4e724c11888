// The committed default models are what the model script writes.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "support/model_files.h"
#include "support/test_dir.h"

namespace {

// Returns an empty vector for a file that cannot be opened, just as for an empty file, and reports
// no error, so callers must rule out emptiness before they compare.
std::vector<char> FileBytes(const std::string &path)
{
    std::ifstream file(path, std::ios::binary);
    return std::vector<char>(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

TEST(ModelScriptTest, RegeneratedDefaultModelsEqualTheCommittedFiles)
{
    std::string dir = CurrentTestDir();
    std::string reason;
    if (!TestSupport::MakeModels("default", dir, reason)) {
        GTEST_SKIP() << "cannot regenerate the models: " << reason;
    }
    for (const char *name : {"SiamDW_127.om", "SiamDW_198.om"}) {
        std::vector<char> committed = FileBytes(TestSupport::ModelPath(name));
        // Without this, a committed model that is missing and a regenerated one that is missing
        // would compare equal as two empty vectors.
        ASSERT_FALSE(committed.empty()) << name;
        EXPECT_TRUE(FileBytes(dir + "/" + name) == committed) << name << " differs from the script's output";
    }
}

} // namespace
