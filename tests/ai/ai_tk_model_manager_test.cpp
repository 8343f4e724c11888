// The Siamese model manager on the inference service with the default
// models, and its failures.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "ai/ai_tk_model_manager.h"
#include "support/log_capture.h"
#include "support/model_files.h"
#include "support/test_dir.h"

namespace {

using Platform::LogLevel;
using TestSupport::LogCapture;
using TestSupport::ModelPath;
using Tracking::AiTkModelManager;

const char kInitName[] = "InitModel";
const char kUpdateName[] = "UpdateModel";

std::string LoadFailed(int ret)
{
    return "LoadModel ModelManager_loadFromModelDescriptions failed! ret=" + std::to_string(ret) + "\n";
}

// A planar RGB crop of side n with a seeded 64-pixel texture centred in it.
std::vector<float> CentredTexture(int n)
{
    std::vector<float> crop(static_cast<size_t>(3) * n * n, 100.0F);
    uint32_t state = 11;
    int start = (n - 64) / 2;
    for (int p = 0; p < 3; ++p) {
        for (int row = start; row < start + 64; ++row) {
            for (int col = start; col < start + 64; ++col) {
                state = state * 1664525U + 1013904223U;
                crop[(static_cast<size_t>(p) * n + row) * n + col] = static_cast<float>(state >> 24);
            }
        }
    }
    return crop;
}

int BestCell(const float *logits)
{
    int best = 0;
    for (int t = 1; t < 405; ++t) {
        best = logits[t] > logits[best] ? t : best;
    }
    return best;
}

class AiTkModelManagerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (AiModelManagerProxy::GetInstance() == nullptr) {
            GTEST_SKIP() << "the inference service is unavailable in this build";
        }
    }

    std::string mInitPath = ModelPath("SiamDW_127.om");
    std::string mUpdatePath = ModelPath("SiamDW_198.om");
    std::vector<float> mTemplate = CentredTexture(127);
    std::vector<float> mSearch = CentredTexture(198);
};

TEST_F(AiTkModelManagerTest, DefaultModelsLoadAndTheUpdateFindsTheTemplate)
{
    AiTkModelManager manager(kInitName, mInitPath.c_str(), kUpdateName, mUpdatePath.c_str());
    ASSERT_EQ(manager.Create(), 0);
    ASSERT_EQ(manager.RunModel(kInitName, mTemplate.data()), 0);
    ASSERT_EQ(manager.RunModel(kUpdateName, mSearch.data()), 0);
    const float *classification = manager.GetOutputTensorBuffer(0);
    const float *regression = manager.GetOutputTensorBuffer(1);
    ASSERT_NE(classification, nullptr);
    ASSERT_NE(regression, nullptr);
    EXPECT_NE(classification, regression);
    EXPECT_EQ(BestCell(classification) % 81, 4 * 9 + 4) << "the unmoved target is at the centre cell";
    EXPECT_EQ(manager.GetOutputTensorBuffer(2), nullptr);
    EXPECT_EQ(manager.GetOutputTensorBuffer(-1), nullptr);
}

TEST_F(AiTkModelManagerTest, ASecondInitLoadFailsAndKeepsTheLoadedModel)
{
    AiTkModelManager manager(kInitName, mInitPath.c_str(), kUpdateName, mUpdatePath.c_str());
    ASSERT_EQ(manager.Create(), 0);
    LogCapture log;
    EXPECT_EQ(manager.LoadInitModel(kInitName, mInitPath.c_str()), -1);
    EXPECT_EQ(log.Count(LogLevel::Error, "Init model exist already"), 1U);
    EXPECT_EQ(log.Count(LogLevel::Error, "load init model failed"), 1U);
    // The same text for the update model.
    EXPECT_EQ(manager.LoadUpdateModel(kUpdateName, mUpdatePath.c_str()), -1);
    EXPECT_EQ(log.Count(LogLevel::Error, "Init model exist already"), 2U);
    EXPECT_EQ(manager.RunModel(kInitName, mTemplate.data()), 0);
    EXPECT_EQ(manager.RunModel(kUpdateName, mSearch.data()), 0);
}

TEST_F(AiTkModelManagerTest, AnUpdateBeforeAnyInitLogsTheFailedCopyAndStillRuns)
{
    AiTkModelManager manager(kInitName, mInitPath.c_str(), kUpdateName, mUpdatePath.c_str());
    ASSERT_EQ(manager.Create(), 0);
    LogCapture log;
    EXPECT_EQ(manager.RunModel(kUpdateName, mSearch.data()), 0);
    ASSERT_EQ(log.Lines().size(), 1U);
    EXPECT_EQ(log.Lines()[0].level, LogLevel::Error);
    EXPECT_EQ(log.Lines()[0].message.rfind("RunModel(", 0), 0U) << log.Lines()[0].message;
    EXPECT_TRUE(log.ContainsSubstring("), memcopy  error"));
    EXPECT_NE(manager.GetOutputTensorBuffer(0), nullptr);
}

TEST_F(AiTkModelManagerTest, AfterDestroyNothingIsHandedOutOrRun)
{
    AiTkModelManager manager(kInitName, mInitPath.c_str(), kUpdateName, mUpdatePath.c_str());
    ASSERT_EQ(manager.Create(), 0);
    ASSERT_EQ(manager.RunModel(kInitName, mTemplate.data()), 0);
    manager.Destroy();
    EXPECT_EQ(manager.GetOutputTensorBuffer(0), nullptr);
    EXPECT_EQ(manager.GetOutputTensorBuffer(1), nullptr);
    LogCapture log;
    EXPECT_EQ(manager.RunModel(kInitName, mTemplate.data()), -1);
    EXPECT_EQ(manager.RunModel(kUpdateName, mSearch.data()), -1);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "Init inputBuffer is nullptr"));
    EXPECT_TRUE(log.Contains(LogLevel::Error, "Update inputBuffer is nullptr"));
    manager.Destroy();
}

TEST_F(AiTkModelManagerTest, UnusableModelFilesFailCreateWithTheirMessages)
{
    std::string dir = CurrentTestDir();
    std::filesystem::create_directories(dir);
    std::string malformed = dir + "/malformed.om";
    std::ofstream(malformed, std::ios::binary) << "not a model";
    std::string missing = dir + "/missing.om";
    struct Case {
        const char *what;
        std::string initPath;
        std::string updatePath;
        const char *message;
    };
    const Case cases[] = {
        {"missing init", missing, mUpdatePath, "load init model failed"},
        {"malformed init", malformed, mUpdatePath, "load init model failed"},
        {"init of update's shapes", mUpdatePath, mUpdatePath, "load init model failed"},
        {"missing update", mInitPath, missing, "load update model failed"},
        {"malformed update", mInitPath, malformed, "load update model failed"},
        {"update of init's shapes", mInitPath, mInitPath, "load update model failed"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        AiTkModelManager manager(kInitName, c.initPath.c_str(), kUpdateName, c.updatePath.c_str());
        LogCapture log;
        EXPECT_EQ(manager.Create(), -1);
        EXPECT_EQ(log.Count(LogLevel::Error, LoadFailed(-1)), 1U);
        EXPECT_EQ(log.Count(LogLevel::Error, c.message), 1U);
        EXPECT_EQ(manager.GetOutputTensorBuffer(0), nullptr);
    }
}

class AiTkModelManagerAltTest : public AiTkModelManagerTest {
protected:
    void SetUp() override
    {
        AiTkModelManagerTest::SetUp();
        if (IsSkipped()) {
            return;
        }
        std::string reason;
        if (!TestSupport::MakeModels("alt", CurrentTestDir(), reason)) {
            GTEST_SKIP() << "cannot write the models: " << reason;
        }
        mAltInitPath = CurrentTestDir() + "/SiamDW_127.om";
        mAltUpdatePath = CurrentTestDir() + "/SiamDW_198.om";
    }
    std::string mAltInitPath;
    std::string mAltUpdatePath;
};

// Models of the same layout with other weights and another feature depth
// run through the same calls.
TEST_F(AiTkModelManagerAltTest, ASecondConformingModelPairRuns)
{
    AiTkModelManager manager(kInitName, mAltInitPath.c_str(), kUpdateName, mAltUpdatePath.c_str());
    ASSERT_EQ(manager.Create(), 0);
    ASSERT_EQ(manager.RunModel(kInitName, mTemplate.data()), 0);
    LogCapture log;
    ASSERT_EQ(manager.RunModel(kUpdateName, mSearch.data()), 0);
    EXPECT_TRUE(log.Lines().empty());
    EXPECT_EQ(BestCell(manager.GetOutputTensorBuffer(0)) % 81, 4 * 9 + 4);
}

// An init model whose features do not fit the update model's first input:
// the copy is refused instead of reading past the features.
TEST_F(AiTkModelManagerAltTest, FeaturesOfAnotherSizeAreNotCopied)
{
    AiTkModelManager manager(kInitName, mInitPath.c_str(), kUpdateName, mAltUpdatePath.c_str());
    ASSERT_EQ(manager.Create(), 0);
    ASSERT_EQ(manager.RunModel(kInitName, mTemplate.data()), 0);
    LogCapture log;
    EXPECT_EQ(manager.RunModel(kUpdateName, mSearch.data()), 0);
    EXPECT_TRUE(log.ContainsSubstring("), memcopy  error"));
}

} // namespace
