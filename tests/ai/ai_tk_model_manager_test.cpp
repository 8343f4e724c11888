// The Siamese model manager on the inference service with the default
// models, and its failures.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "ai/ai_model_load.h"
#include "ai/ai_tk_model_manager.h"
#include "support/log_capture.h"
#include "support/model_files.h"
#include "support/test_dir.h"

// The stand-in's hook, absent from builds with another service.
extern "C" __attribute__((weak)) void VoInferenceStandinReportTensorShape(const char *modelName, int output, int index,
                                                                          const int32_t *shape);

namespace {

using Platform::LogLevel;
using TestSupport::LogCapture;
using TestSupport::ModelPath;
using Tracking::AiTkModelManager;

// These names go to the constructor as well as to RunModel, where they select which of the two
// models runs. The shape tests below expect messages that begin with them spelled out, so renaming
// one means editing those texts too.
const char kInitName[] = "InitModel";
const char kUpdateName[] = "UpdateModel";

// Unlike the other expected messages, this text ends in a newline, which is part of what the log
// is searched for.
std::string LoadFailed(int ret)
{
    return "LoadModel ModelManager_loadFromModelDescriptions failed! ret=" + std::to_string(ret) + "\n";
}

// A planar RGB crop of side n with a seeded 64-pixel texture centred in it.
std::vector<float> CentredTexture(int n)
{
    // The flat grey of 100 around the texture gives the rest of the crop no structure that could
    // compete with the target.
    std::vector<float> crop(static_cast<size_t>(3) * n * n, 100.0F);
    // The seed is fixed and restarts in each call, so the 127 and the 198 crop hold the same 64 x
    // 64 texture in all three planes. That is what lets the update model find the template again.
    uint32_t state = 11;
    // The start is 31 for side 127 and 67 for side 198, which puts the texture's middle at 63 and
    // 99, the middle of either crop.
    int start = (n - 64) / 2;
    for (int p = 0; p < 3; ++p) {
        for (int row = start; row < start + 64; ++row) {
            for (int col = start; col < start + 64; ++col) {
                // The generator relies on unsigned wraparound modulo 2^32. Its low bits repeat
                // after short periods, so the sample is taken from the top eight, which gives 0 to
                // 255.
                state = state * 1664525U + 1013904223U;
                // Planes follow one another, each row by row: with n = 127, plane 1, row 31,
                // column 31 is (127 + 31) * 127 + 31 = 20097.
                crop[(static_cast<size_t>(p) * n + row) * n + col] = static_cast<float>(state >> 24);
            }
        }
    }
    return crop;
}

// Gives the index of the largest of the 405 logits, five anchors of 9 x 9 cells; the pointer must
// be valid for all of them. On a tie the lower index stays, and a NaN after the first entry is
// passed over because comparing with it is false. Callers take the result modulo 81 to drop the
// anchor: the centre of anchor 2 is 2 * 81 + 40 = 202, and 202 % 81 = 40.
int BestCell(const float *logits)
{
    int best = 0;
    for (int t = 1; t < 405; ++t) {
        best = logits[t] > logits[best] ? t : best;
    }
    return best;
}

// Skipping in SetUp keeps the test body from running, so the tests built on this fixture may
// assume a service is there. The model paths and crops are set up afresh for each test, before
// SetUp runs.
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
    // The sides match what the models take: 3 * 127 * 127 = 48387 values for the template and 3 *
    // 198 * 198 = 117612 for the search crop.
    std::vector<float> mTemplate = CentredTexture(127);
    std::vector<float> mSearch = CentredTexture(198);
};

// Walks the normal order of calls: Create loads both models, the init run yields the template
// features, and the update run uses them to fill the two output tensors.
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
    // Row 4, column 4 is cell 40 of the 81. Which anchor wins is left open, since only the
    // position is known for this input.
    EXPECT_EQ(BestCell(classification) % 81, 4 * 9 + 4) << "the unmoved target is at the centre cell";
    // Only outputs 0 and 1 exist, so the index on either side of that range must give null and not
    // an address outside the tensors.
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
    // The log collects over the whole test, so this counts one refusal from each of the two loads.
    EXPECT_EQ(log.Count(LogLevel::Error, "Init model exist already"), 2U);
    // Running both models shows that the refused loads neither replaced nor freed what Create had
    // loaded.
    EXPECT_EQ(manager.RunModel(kInitName, mTemplate.data()), 0);
    EXPECT_EQ(manager.RunModel(kUpdateName, mSearch.data()), 0);
}

TEST_F(AiTkModelManagerTest, AnUpdateBeforeAnyInitIsRefused)
{
    AiTkModelManager manager(kInitName, mInitPath.c_str(), kUpdateName, mUpdatePath.c_str());
    ASSERT_EQ(manager.Create(), 0);
    LogCapture log;
    EXPECT_EQ(manager.RunModel(kUpdateName, mSearch.data()), -1);
    // Asserted first because the refusal must be the single line logged; a failed copy or run
    // would add others.
    ASSERT_EQ(log.Lines().size(), 1U);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "Update model has no template features: no init run succeeded"));
    EXPECT_FALSE(log.ContainsSubstring("memcopy")) << "nothing is copied for a run that is not made";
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
    // Destroy has to tolerate being called again once the models are gone.
    manager.Destroy();
}

// The template features live in the init model's output tensor: once that
// model is freed an update must not copy from it.
TEST_F(AiTkModelManagerTest, FreeingTheInitModelForgetsItsFeatures)
{
    AiTkModelManager manager(kInitName, mInitPath.c_str(), kUpdateName, mUpdatePath.c_str());
    ASSERT_EQ(manager.Create(), 0);
    ASSERT_EQ(manager.RunModel(kInitName, mTemplate.data()), 0);
    manager.FreeInitModel();
    // With the init model loaded again, the failure below can only come from the forgotten
    // features and not from a missing model. The update model stays loaded throughout.
    ASSERT_EQ(manager.LoadInitModel(kInitName, mInitPath.c_str()), 0);
    LogCapture log;
    EXPECT_EQ(manager.RunModel(kUpdateName, mSearch.data()), -1);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "Update model has no template features: no init run succeeded"));
    // One successful init run on the reloaded model is enough to make updates possible again.
    ASSERT_EQ(manager.RunModel(kInitName, mTemplate.data()), 0);
    EXPECT_EQ(manager.RunModel(kUpdateName, mSearch.data()), 0);
}

// A plain TEST, because the fixture would skip in exactly the builds this one is meant for.
TEST(AiTkModelManagerWithoutServiceTest, LoadingFailsWithoutTheService)
{
    if (AiModelManagerProxy::GetInstance() != nullptr) {
        GTEST_SKIP() << "this build has an inference service";
    }
    AiTkModelManager manager(kInitName, "init.om", kUpdateName, "update.om");
    LogCapture log;
    EXPECT_EQ(manager.Create(), -1);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "AiModelManagerProxy is nullptr"));
    EXPECT_TRUE(log.Contains(LogLevel::Error, "load init model failed"));
    EXPECT_EQ(manager.RunModel(kInitName, nullptr), -1);
    EXPECT_EQ(manager.GetOutputTensorBuffer(0), nullptr);
}

TEST_F(AiTkModelManagerTest, UnusableModelFilesFailCreateWithTheirMessages)
{
    std::string dir = CurrentTestDir();
    std::filesystem::create_directories(dir);
    std::string malformed = dir + "/malformed.om";
    // The temporary stream is destroyed at the end of this statement, so the text is flushed to
    // the file before a manager opens it.
    std::ofstream(malformed, std::ios::binary) << "not a model";
    std::string missing = dir + "/missing.om";
    struct Case {
        const char *what;
        std::string initPath;
        std::string updatePath;
        const char *message;
    };
    // The two swapped cases use valid model files in the wrong role: their shapes must be refused
    // while loading, not at the first run.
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
        // Each case has one bad load, so the service's failure is logged once. In the update cases
        // the init model has already loaded by then.
        EXPECT_EQ(log.Count(LogLevel::Error, LoadFailed(-1)), 1U);
        EXPECT_EQ(log.Count(LogLevel::Error, c.message), 1U);
        // A failed Create must leave no output to hand out, even where the first of the two models
        // loaded well.
        EXPECT_EQ(manager.GetOutputTensorBuffer(0), nullptr);
    }
}

// Only a regular file of at most the stated size reaches the service: a FIFO
// would keep it waiting for a writer, a device or a huge file reading on.
TEST_F(AiTkModelManagerTest, ModelPathsOtherThanAModelSizedRegularFileAreRefusedBeforeTheService)
{
    const std::string dir = CurrentTestDir();
    // Leftovers of an earlier run would make mkfifo and create_symlink fail because their names
    // exist already.
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    const std::string fifo = dir + "/fifo.om";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const std::string toZero = dir + "/zero.om";
    std::filesystem::create_symlink("/dev/zero", toZero);
    const std::string toModel = dir + "/linked.om";
    // This link must load while the one to /dev/zero is refused: the check judges what a link
    // points to, not the link itself.
    std::filesystem::create_symlink(mInitPath, toModel);
    const std::string atLimit = dir + "/at-limit.om";
    const std::string overLimit = dir + "/over-limit.om";
    std::ofstream(atLimit, std::ios::binary).close();
    std::ofstream(overLimit, std::ios::binary).close();
    // Growing an empty file fills it with zeros: 67108864 bytes here, and one more for the file
    // over the limit. The expected message spells out both numbers, so it has to change together
    // with kMaxModelFileBytes.
    std::filesystem::resize_file(atLimit, static_cast<uintmax_t>(Tracking::kMaxModelFileBytes));
    std::filesystem::resize_file(overLimit, static_cast<uintmax_t>(Tracking::kMaxModelFileBytes) + 1);

    struct Case {
        const char *what;
        std::string path;
        int created;
        std::string message; // empty: the service is asked
    };
    const std::string notRegular = " is not a regular file";
    const Case cases[] = {
        {"a FIFO", fifo, -1, "LoadModel model file " + fifo + notRegular},
        {"a directory", dir, -1, "LoadModel model file " + dir + notRegular},
        {"a device", "/dev/null", -1, "LoadModel model file /dev/null" + notRegular},
        {"a link to a device", toZero, -1, "LoadModel model file " + toZero + notRegular},
        {"one byte over the limit", overLimit, -1,
         "LoadModel model file " + overLimit + " holds 67108865 bytes, more than the 67108864 a model may have"},
        {"at the limit", atLimit, -1, ""},
        {"a link to a model", toModel, 0, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        AiTkModelManager manager(kInitName, c.path.c_str(), kUpdateName, mUpdatePath.c_str());
        LogCapture log;
        EXPECT_EQ(manager.Create(), c.created);
        if (!c.message.empty()) {
            EXPECT_TRUE(log.Contains(LogLevel::Error, c.message));
            EXPECT_TRUE(log.Contains(LogLevel::Error, "load init model failed"));
            // The load failure text appears only once the service has been asked, so its absence
            // proves the path was turned away earlier.
            EXPECT_EQ(log.Count(LogLevel::Error, LoadFailed(-1)), 0U) << "the service was asked";
        } else if (c.created != 0) {
            // Reached by the file at the limit: its size is accepted, then the service rejects its
            // zeros as a model.
            EXPECT_EQ(log.Count(LogLevel::Error, LoadFailed(-1)), 1U) << "the service was not asked";
        }
    }
    std::filesystem::remove_all(dir);
}

// Adds a second pair of models, written into the test's own directory under the same file names as
// the default pair, so only the directory tells them apart.
class AiTkModelManagerAltTest : public AiTkModelManagerTest {
protected:
    void SetUp() override
    {
        AiTkModelManagerTest::SetUp();
        // A skip inside the base SetUp returns from that function only. Without this check the
        // models would be written for a test that will not run.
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
    // An empty log shows that the features fitted the update model's input exactly, as a size
    // mismatch is logged even though the run succeeds.
    EXPECT_TRUE(log.Lines().empty());
    EXPECT_EQ(BestCell(manager.GetOutputTensorBuffer(0)) % 81, 4 * 9 + 4);
}

// An init model whose features do not fit the update model's first input:
// the pair is refused, and models loaded one by one past that check copy no
// more than the smaller of the two.
TEST_F(AiTkModelManagerAltTest, FeaturesOfAnotherSizeRefuseThePairAndAreNotCopiedPastTheirEnd)
{
    {
        // Each file loads on its own; it is the comparison of the two sizes in Create that refuses
        // the pair.
        AiTkModelManager manager(kInitName, mInitPath.c_str(), kUpdateName, mAltUpdatePath.c_str());
        LogCapture log;
        EXPECT_EQ(manager.Create(), -1);
        EXPECT_TRUE(log.ContainsSubstring("UpdateModel input 0 holds "));
        EXPECT_TRUE(log.ContainsSubstring(" values, InitModel output 0 gives "));
    }
    // Both directions are tried: the default init model gives more features than the other update
    // model takes, and the other init model gives fewer than the default update model takes.
    for (const bool altInit : {false, true}) {
        SCOPED_TRACE(altInit ? "fewer features than taken" : "more features than taken");
        AiTkModelManager manager(kInitName, mInitPath.c_str(), kUpdateName, mAltUpdatePath.c_str());
        // Calling the two loaders directly bypasses the pair check in Create, and the paths given
        // here decide which models are used.
        ASSERT_EQ(manager.LoadInitModel(kInitName, (altInit ? mAltInitPath : mInitPath).c_str()), 0);
        ASSERT_EQ(manager.LoadUpdateModel(kUpdateName, (altInit ? mUpdatePath : mAltUpdatePath).c_str()), 0);
        ASSERT_EQ(manager.RunModel(kInitName, mTemplate.data()), 0);
        LogCapture log;
        // The mismatch is reported in the log but does not fail the run, which goes on with the
        // part that was copied.
        EXPECT_EQ(manager.RunModel(kUpdateName, mSearch.data()), 0);
        EXPECT_TRUE(log.ContainsSubstring("), memcopy  error"));
    }
}

struct ReportedShape {
    const char *model;
    int output; // 0 input, 1 output
    int index;
    int32_t shape[4];
};

// A case may override several tensors at once, as the features case does to set both sides of the
// comparison.
struct ShapeCase {
    const char *what;
    std::vector<ReportedShape> shapes;
    const char *message;
};

// A service may report other shapes than the tracker's layout, which the
// stand-in refuses to load: its tensor information is made to say so.
TEST_F(AiTkModelManagerTest, TensorsOfAnotherSizeThanTheTrackerBindsFailCreate)
{
    // The hook is a weak symbol, so its address is null when the linked service does not define
    // it, and calling it then would crash.
    if (VoInferenceStandinReportTensorShape == nullptr) {
        GTEST_SKIP() << "only the stand-in service reports shapes on request";
    }
    // Sizes are missed by as little as one value to show that the comparison is exact in both
    // directions. The tracker binds 5 * 9 * 9 = 405 logits and four times as many regression
    // values, 1620. In the last case 65536 * 65536 is 2^32, which would wrap to 0 in 32 bits, so
    // the shape has to be refused before its count is used.
    const ShapeCase cases[] = {
        {"template crop one value long",
         {{kInitName, 0, 0, {1, 1, 1, 48388}}},
         "InitModel input 0 holds 48388 values, the tracker binds 48387"},
        {"template crop one value short",
         {{kInitName, 0, 0, {1, 1, 1, 48386}}},
         "InitModel input 0 holds 48386 values, the tracker binds 48387"},
        {"search crop one value long",
         {{kUpdateName, 0, 1, {1, 1, 1, 117613}}},
         "UpdateModel input 1 holds 117613 values, the tracker binds 117612"},
        {"search crop one value short",
         {{kUpdateName, 0, 1, {1, 3, 198, 197}}},
         "UpdateModel input 1 holds 117018 values, the tracker binds 117612"},
        {"classification one value short",
         {{kUpdateName, 1, 0, {1, 1, 1, 404}}},
         "UpdateModel output 0 holds 404 values, the tracker binds 405"},
        {"classification one value long",
         {{kUpdateName, 1, 0, {1, 1, 1, 406}}},
         "UpdateModel output 0 holds 406 values, the tracker binds 405"},
        {"regression one value short",
         {{kUpdateName, 1, 1, {1, 1, 1, 1619}}},
         "UpdateModel output 1 holds 1619 values, the tracker binds 1620"},
        {"regression one value long",
         {{kUpdateName, 1, 1, {1, 4, 1, 406}}},
         "UpdateModel output 1 holds 1624 values, the tracker binds 1620"},
        {"features one value longer than the init model gives",
         {{kInitName, 1, 0, {1, 1, 1, 1000}}, {kUpdateName, 0, 0, {1, 1, 1, 1001}}},
         "UpdateModel input 0 holds 1001 values, InitModel output 0 gives 1000"},
        {"a dimension of zero",
         {{kUpdateName, 1, 1, {1, 4, 0, 405}}},
         "UpdateModel output 1 has the unusable shape 1 x 4 x 0 x 405"},
        {"a negative dimension",
         {{kInitName, 0, 0, {1, 3, -127, 127}}},
         "InitModel input 0 has the unusable shape 1 x 3 x -127 x 127"},
        {"more values than any tensor holds",
         {{kInitName, 1, 0, {65536, 65536, 1, 1}}},
         "InitModel output 0 has the unusable shape 65536 x 65536 x 1 x 1"},
    };
    for (const ShapeCase &c : cases) {
        SCOPED_TRACE(c.what);
        for (const ReportedShape &shape : c.shapes) {
            // The shapes must be set before Create, which reads them while checking the loaded
            // models.
            VoInferenceStandinReportTensorShape(shape.model, shape.output, shape.index, shape.shape);
        }
        AiTkModelManager manager(kInitName, mInitPath.c_str(), kUpdateName, mUpdatePath.c_str());
        LogCapture log;
        EXPECT_EQ(manager.Create(), -1);
        EXPECT_TRUE(log.Contains(LogLevel::Error, c.message));
        // The null name withdraws the reported shapes so that the next case starts from the real
        // ones. The checks above are EXPECT and not ASSERT, so a failing case still gets here.
        VoInferenceStandinReportTensorShape(nullptr, 0, 0, nullptr);
    }
}

} // namespace
