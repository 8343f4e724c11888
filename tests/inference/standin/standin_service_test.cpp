// The host stand-in of the inference service: loading and checking model
// files, handles, buffers and runs of the default Siamese models.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "inference/standin/standin_test_support.h"
#include "support/model_files.h"
#include "support/test_dir.h"

namespace {

using StandinTest::Description;
using StandinTest::LoadedModel;
using StandinTest::StandinLog;
using StandinTest::TexturedCrop;
using TestSupport::ModelPath;

using Shape = std::array<int32_t, 4>;

// Splits a flat array into groups of four. count is the number of tensors, not of integers, so
// values must hold 4 * count entries: {1, 7, 8, 8, 1, 3, 198, 198} with count 2 gives two shapes.
std::vector<Shape> Shapes(const int32_t *values, int count)
{
    std::vector<Shape> shapes;
    for (int i = 0; i < count; ++i) {
        shapes.push_back({values[4 * i], values[4 * i + 1], values[4 * i + 2], values[4 * i + 3]});
    }
    return shapes;
}

// Replaces existing content. The stream closes on return, so the data is handed over before a test
// loads the file. The directory must already exist.
void WriteBytes(const std::string &path, const std::string &bytes)
{
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file << bytes;
}

// A missing file reads as an empty string, so a test that depends on the content has to check for
// that.
std::string ReadBytes(const std::string &path)
{
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

TEST(StandinServiceTest, DefaultModelsReportTheShapesTheyDeclare)
{
    struct Case {
        const char *name;
        const char *file;
        std::vector<Shape> inputs;
        std::vector<Shape> outputs;
    };
    // The order within inputs and outputs matters: runs pass their buffers by position, for
    // example the features before the search crop for UpdateModel.
    const Case cases[] = {
        {"InitModel", "SiamDW_127.om", {{1, 3, 127, 127}}, {{1, 7, 8, 8}}},
        {"UpdateModel", "SiamDW_198.om", {{1, 7, 8, 8}, {1, 3, 198, 198}}, {{1, 5, 9, 9}, {1, 20, 9, 9}}},
        {"FearModel", "fear_aipp.omc", {{1, 3, 256, 256}, {1, 3, 128, 128}}, {{1, 1, 256, 4}, {1, 1, 16, 16}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.file);
        LoadedModel model(c.name, ModelPath(c.file));
        ASSERT_EQ(model.loadResult, 0);
        ZEPH_ModelTensorInfo *info = model.proxy->ZEPH_ModelManager_getModelTensorInfo(model.manager, c.name);
        // Fatal, because the shape arrays are read through this pointer next.
        ASSERT_NE(info, nullptr);
        EXPECT_EQ(Shapes(info->inputShape, info->inputCount), c.inputs);
        EXPECT_EQ(Shapes(info->outputShape, info->outputCount), c.outputs);
        // The information is handed out by the service and has to be given back to it, separately
        // from the model.
        model.proxy->ZEPH_ModelManager_releaseModelTensorInfo(info);
    }
}

class StandinLoadTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        mDir = CurrentTestDir();
        // WriteBytes does not create directories. An existing directory is no error, so repeated
        // runs work.
        std::filesystem::create_directories(mDir);
    }
    std::string mDir;
};

TEST_F(StandinLoadTest, UnusableFilesFailWithALineThatSaysWhy)
{
    std::string model = ReadBytes(ModelPath("SiamDW_198.om"));
    // If the default model were missing, truncated.om would become a second empty file and the
    // truncation case would test nothing new.
    ASSERT_FALSE(model.empty());
    WriteBytes(mDir + "/empty.om", "");
    WriteBytes(mDir + "/text.om", "this is not a model\n");
    WriteBytes(mDir + "/truncated.om", model.substr(0, model.size() / 2));
    struct Case {
        const char *name;
        std::string path;
        const char *reason;
    };
    const Case cases[] = {
        {"InitModel", mDir + "/missing.om", "cannot read the model file"},
        {"InitModel", mDir + "/empty.om", "not a valid model file"},
        {"InitModel", mDir + "/text.om", "not a valid model file"},
        {"UpdateModel", mDir + "/truncated.om", "not a valid model file"},
        // Each tracker's name expects that tracker's layout.
        {"InitModel", ModelPath("SiamDW_198.om"), "not the shapes of a Siamese init model"},
        {"UpdateModel", ModelPath("SiamDW_127.om"), "not the shapes of a Siamese update model"},
        {"FearModel", ModelPath("SiamDW_198.om"), "not the shapes of a saliency model"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.path);
        // Created before the load, since the checks below look for the line that this load writes.
        StandinLog log;
        LoadedModel loaded(c.name, c.path);
        EXPECT_LT(loaded.loadResult, 0);
        EXPECT_TRUE(log.Contains(c.reason)) << (log.Lines().empty() ? "no line" : log.Lines().back());
        // The line has to name the file as well as the reason, so that a user can tell which model
        // is at fault.
        EXPECT_TRUE(log.Contains(c.path));
        // A failed load must not leave the name registered with the manager.
        EXPECT_EQ(loaded.proxy->ZEPH_ModelManager_getModelTensorInfo(loaded.manager, c.name), nullptr);
    }
}

TEST_F(StandinLoadTest, ModelsWithOtherCropSidesAreRefused)
{
    std::string reason;
    if (!TestSupport::MakeModels("wrong-shapes", mDir, reason)) {
        GTEST_SKIP() << "cannot write the models: " << reason;
    }
    for (const char *file : {"SiamDW_127.om", "SiamDW_198.om", "fear_aipp.omc"}) {
        StandinLog log;
        // A name that belongs to no tracker, so the file is compared with all the layouts; a
        // tracker's own name would give that tracker's message instead.
        LoadedModel loaded("AnyName", mDir + "/" + file);
        EXPECT_LT(loaded.loadResult, 0) << file;
        EXPECT_TRUE(log.Contains("shapes of no tracker's model")) << file;
    }
}

// Protocol-buffer bytes of a model that only declares its tensors: enough
// for the shape checks, which come before the executor sees the file.
std::string Varint(uint64_t value)
{
    std::string bytes;
    // A do loop, so that 0 still gives one byte.
    do {
        // Seven bits at a time, lowest first, with the top bit set while more follow: 300 becomes
        // 0xAC 0x02.
        uint8_t byte = value & 0x7F;
        value >>= 7;
        bytes.push_back(static_cast<char>(byte | (value != 0 ? 0x80 : 0)));
    } while (value != 0);
    return bytes;
}

// A length-delimited field: tag, byte count, payload. Wire type 2 serves nested messages and
// strings alike, so names go through here too. Field 7 gets the tag byte 0x3A.
std::string Message(uint32_t field, const std::string &payload)
{
    return Varint((uint64_t{field} << 3) | 2) + Varint(payload.size()) + payload;
}

std::string DeclaredTensor(uint32_t field, const std::string &name, const std::vector<uint64_t> &dims)
{
    std::string shape;
    for (uint64_t dim : dims) {
        // The inner tag has wire type 0, a plain varint, so it is written without Message. A
        // dimension of 127 becomes 0A 02 08 7F.
        shape += Message(1, Varint(1 << 3) + Varint(dim)); // dim_value
    }
    std::string tensorType = Varint(1 << 3) + Varint(1) + Message(2, shape); // float, shape
    // Nested from the inside out, because each level needs the finished length of the one it
    // contains. The caller's field number decides whether this is an input or an output.
    return Message(field, Message(1, name) + Message(2, Message(1, tensorType)));
}

// One input and one output inside the graph field, and no operations, so the file can pass the
// shape checks but cannot be run.
std::string DeclaredOnlyModel(const std::vector<uint64_t> &input, const std::vector<uint64_t> &output)
{
    return Message(7, DeclaredTensor(11, "x", input) + DeclaredTensor(12, "y", output));
}

TEST_F(StandinLoadTest, TensorsTooLargeToCountAreRefused)
{
    // This is 2^16, so four of them multiply to 2^64, which wraps to 0 in 64 bits: an unchecked
    // product would look like an empty tensor, not a huge one.
    const uint64_t big = 65536;
    struct Case {
        const char *file;
        std::vector<uint64_t> input;
        std::vector<uint64_t> output;
    };
    // 65536^4 values overflow a signed 64-bit count; 2^27 is just above the
    // largest tensor the service takes.
    const Case cases[] = {
        {"input65536e4.om", {big, big, big, big}, {1, 405}},
        {"output65536e4.om", {1, 3, 127, 127}, {big, big, big, big}},
        {"input2e27.om", {1, 2, 8192, 8192}, {1, 405}},
        {"axis2e40.om", {1, 3, uint64_t{1} << 40, 1}, {1, 405}},
        {"fiveaxes.om", {1, 1, 3, 127, 127}, {1, 405}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.file);
        std::string path = mDir + "/" + c.file;
        WriteBytes(path, DeclaredOnlyModel(c.input, c.output));
        StandinLog log;
        LoadedModel loaded("AnyName", path);
        EXPECT_LT(loaded.loadResult, 0);
        EXPECT_TRUE(log.Contains("unsupported shapes")) << (log.Lines().empty() ? "no line" : log.Lines().back());
    }
    // The same encoding with a layout's shapes passes the shape checks and
    // fails only at the executor, which finds no graph to run.
    std::string path = mDir + "/plausible.om";
    // The shapes of the default init model, under the name that expects them.
    WriteBytes(path, DeclaredOnlyModel({1, 3, 127, 127}, {1, 7, 8, 8}));
    StandinLog log;
    LoadedModel loaded("InitModel", path);
    EXPECT_LT(loaded.loadResult, 0);
    // Shows that the hand-made bytes are parsed as meant, so the refusals above were about the
    // sizes and not about a broken encoding.
    EXPECT_FALSE(log.Contains("unsupported shapes"));
}

TEST_F(StandinLoadTest, DescriptionsWithoutNameOrPathAndRepeatedNamesAreRefused)
{
    AiModelManagerProxy *proxy = AiModelManagerProxy::GetInstance();
    ZEPH_ModelManager *manager = proxy->ZEPH_ModelManager_create(nullptr);
    // Kept in a named string so that the pointers from c_str() stay valid for the whole test.
    std::string path = ModelPath("SiamDW_127.om");
    ZEPH_ModelDescription noName = Description(nullptr, path.c_str());
    ZEPH_ModelDescription noPath = Description("InitModel", nullptr);
    ZEPH_ModelDescription good = Description("InitModel", path.c_str());
    EXPECT_LT(proxy->ZEPH_ModelManager_loadFromModelDescriptions(manager, &noName, 1), 0);
    EXPECT_LT(proxy->ZEPH_ModelManager_loadFromModelDescriptions(manager, &noPath, 1), 0);
    // A null array with a count of 1, then a valid array with a count of 0: neither may be taken
    // for a successful load of nothing.
    EXPECT_LT(proxy->ZEPH_ModelManager_loadFromModelDescriptions(manager, nullptr, 1), 0);
    EXPECT_LT(proxy->ZEPH_ModelManager_loadFromModelDescriptions(manager, &good, 0), 0);
    // The refused calls must leave the manager usable and the name unclaimed.
    EXPECT_EQ(proxy->ZEPH_ModelManager_loadFromModelDescriptions(manager, &good, 1), 0);
    // The name is taken within this manager, even though name and file are the same as before.
    EXPECT_LT(proxy->ZEPH_ModelManager_loadFromModelDescriptions(manager, &good, 1), 0);
    proxy->ZEPH_ModelManager_unloadModel(manager);
    // Unloaded, the name is free again.
    EXPECT_EQ(proxy->ZEPH_ModelManager_loadFromModelDescriptions(manager, &good, 1), 0);
    proxy->ZEPH_ModelManager_unloadModel(manager);
    proxy->ZEPH_ModelManager_destroy(manager);
}

TEST(StandinServiceTest, BuffersAreSizedFromTheirShapeAndZeroFilled)
{
    AiModelManagerProxy *proxy = AiModelManagerProxy::GetInstance();
    struct Case {
        bool image;
        std::array<int32_t, 4> args;
        int32_t bytes; // 0: refused
    };
    // Tensors take 4 bytes per value. Images take 3 / 2 bytes per pixel, one for luma and half for
    // the shared chroma, and the odd width of 767 has no whole number of chroma pairs. 65536^3 is
    // 2^48 values, more than the 32-bit byte size can express.
    const Case cases[] = {
        {false, {1, 3, 127, 127}, 4 * 3 * 127 * 127},
        {false, {1, 1, 1, 1}, 4},
        {false, {0, 3, 127, 127}, 0},
        {false, {1, -3, 127, 127}, 0},
        {false, {1, 65536, 65536, 65536}, 0},
        {true, {1, 768, 768, 0}, 768 * 768 * 3 / 2},
        {true, {1, 640, 480, 0}, 640 * 480 * 3 / 2},
        {true, {2, 768, 768, 0}, 0},
        {true, {1, 768, 768, 1}, 0},
        {true, {1, 767, 768, 0}, 0},
        {true, {1, 0, 768, 0}, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << (c.image ? "image " : "tensor ") << c.args[0] << " " << c.args[1] << " "
                                        << c.args[2] << " " << c.args[3]);
        StandinLog log;
        ZEPH_TensorBuffer *buffer = c.image
                                        ? proxy->ZEPH_ImageBuffer_create(c.args[0], c.args[1], c.args[2], c.args[3])
                                        : proxy->ZEPH_TensorBuffer_create(c.args[0], c.args[1], c.args[2], c.args[3]);
        // A refusal gives a null handle and at least one log line, and leaves nothing to destroy.
        if (c.bytes == 0) {
            EXPECT_EQ(buffer, nullptr);
            EXPECT_FALSE(log.Lines().empty());
            continue;
        }
        ASSERT_NE(buffer, nullptr);
        // Fatal, since the loop below reads exactly this many bytes.
        ASSERT_EQ(proxy->ZEPH_TensorBuffer_getBufferSize(buffer), c.bytes);
        const uint8_t *bytes = static_cast<const uint8_t *>(proxy->ZEPH_TensorBuffer_getRawBuffer(buffer));
        ASSERT_NE(bytes, nullptr);
        // Counted, so a buffer with stale content gives one failure and not one per byte.
        size_t nonZero = 0;
        for (int32_t i = 0; i < c.bytes; ++i) {
            nonZero += bytes[i] != 0 ? 1 : 0;
        }
        EXPECT_EQ(nonZero, 0U);
        proxy->ZEPH_TensorBuffer_destroy(buffer);
    }

    ZEPH_TensorAippPara *para = proxy->ZEPH_TensorAipp_create(1);
    ASSERT_NE(para, nullptr);
    uint8_t *block = static_cast<uint8_t *>(proxy->ZEPH_TensorAipp_getRawBuffer(para));
    ASSERT_NE(block, nullptr);
    // Fields that a caller does not write are therefore zero in the block the model run sees.
    EXPECT_EQ(std::vector<uint8_t>(block, block + kZephAippParaSize), std::vector<uint8_t>(kZephAippParaSize, 0));
    proxy->ZEPH_TensorAipp_destroy(para);
    EXPECT_EQ(proxy->ZEPH_TensorAipp_create(2), nullptr);
}

TEST(StandinServiceTest, NullAndStaleHandlesAreRefused)
{
    AiModelManagerProxy *proxy = AiModelManagerProxy::GetInstance();
    // The three stale handles are made and destroyed before the first check, and new live objects
    // are created only at the end, because a new object could receive a stale handle's address and
    // make it valid again.
    ZEPH_ModelManager *staleManager = proxy->ZEPH_ModelManager_create(nullptr);
    proxy->ZEPH_ModelManager_destroy(staleManager);
    ZEPH_TensorBuffer *staleBuffer = proxy->ZEPH_TensorBuffer_create(1, 1, 1, 1);
    proxy->ZEPH_TensorBuffer_destroy(staleBuffer);
    ZEPH_TensorAippPara *stalePara = proxy->ZEPH_TensorAipp_create(1);
    proxy->ZEPH_TensorAipp_destroy(stalePara);
    // Not a handle of the service at all.
    int32_t foreign[16] = {};
    // Points at live memory, so the refusal cannot rest on the pointer being null or freed.
    auto *foreignBuffer = reinterpret_cast<ZEPH_TensorBuffer *>(foreign);

    std::string path = ModelPath("SiamDW_127.om");
    ZEPH_ModelDescription description = Description("InitModel", path.c_str());
    // The cast gives both list elements the same type; a bare nullptr beside a typed pointer would
    // not compile here.
    for (ZEPH_ModelManager *manager : {static_cast<ZEPH_ModelManager *>(nullptr), staleManager}) {
        StandinLog log;
        // The description is usable, which leaves the manager as the only reason to refuse.
        EXPECT_LT(proxy->ZEPH_ModelManager_loadFromModelDescriptions(manager, &description, 1), 0);
        EXPECT_EQ(proxy->ZEPH_ModelManager_getModelTensorInfo(manager, "InitModel"), nullptr);
        EXPECT_NE(proxy->ZEPH_ModelManager_unloadModel(manager), 0);
        // Returns nothing to check: a second destroy, or one of null, just has to come back
        // without harm.
        proxy->ZEPH_ModelManager_destroy(manager);
        EXPECT_NE(proxy->ZEPH_ModelManager_runModel(manager, nullptr, 0, nullptr, 0, 200, "InitModel"), 0);
        EXPECT_NE(proxy->ZEPH_ModelManager_runAippModel(manager, nullptr, nullptr, 0, nullptr, 0, 1000, "FearModel"),
                  0);
        EXPECT_TRUE(log.Contains("is not a live handle"));
    }
    for (ZEPH_TensorBuffer *buffer : {static_cast<ZEPH_TensorBuffer *>(nullptr), staleBuffer, foreignBuffer}) {
        EXPECT_EQ(proxy->ZEPH_TensorBuffer_getRawBuffer(buffer), nullptr);
        EXPECT_EQ(proxy->ZEPH_TensorBuffer_getBufferSize(buffer), 0);
        proxy->ZEPH_TensorBuffer_destroy(buffer);
    }
    for (ZEPH_TensorAippPara *para : {static_cast<ZEPH_TensorAippPara *>(nullptr), stalePara}) {
        EXPECT_EQ(proxy->ZEPH_TensorAipp_getRawBuffer(para), nullptr);
        proxy->ZEPH_TensorAipp_destroy(para);
    }
    // Never handed out by the service, so releasing it has to be a no-op. As with null, the test
    // passes by surviving the call.
    ZEPH_ModelTensorInfo foreignInfo{};
    proxy->ZEPH_ModelManager_releaseModelTensorInfo(nullptr);
    proxy->ZEPH_ModelManager_releaseModelTensorInfo(&foreignInfo);

    // A live handle of one kind is no handle of another.
    ZEPH_ModelManager *manager = proxy->ZEPH_ModelManager_create(nullptr);
    ZEPH_TensorAippPara *para = proxy->ZEPH_TensorAipp_create(1);
    EXPECT_EQ(proxy->ZEPH_TensorBuffer_getRawBuffer(reinterpret_cast<ZEPH_TensorBuffer *>(manager)), nullptr);
    EXPECT_EQ(proxy->ZEPH_TensorBuffer_getRawBuffer(reinterpret_cast<ZEPH_TensorBuffer *>(para)), nullptr);
    // Must leave the object alone, since the handle is of another kind; the next check proves that
    // it is still alive.
    proxy->ZEPH_TensorBuffer_destroy(reinterpret_cast<ZEPH_TensorBuffer *>(para));
    EXPECT_NE(proxy->ZEPH_TensorAipp_getRawBuffer(para), nullptr) << "destroyed as the wrong kind";
    proxy->ZEPH_TensorAipp_destroy(para);
    proxy->ZEPH_ModelManager_destroy(manager);
}

class StandinRunTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Stops before buffers are created if a model did not load. TearDown still runs then and
        // passes null handles, which the service ignores.
        ASSERT_EQ(mInit.loadResult, 0);
        ASSERT_EQ(mUpdate.loadResult, 0);
        // Written by RunInit and read by RunUpdate, so one buffer serves as output of the first
        // model and input of the second.
        mFeatures = mProxy->ZEPH_TensorBuffer_create(1, 7, 8, 8);
        mTemplate = mProxy->ZEPH_TensorBuffer_create(1, 3, 127, 127);
        mSearch = mProxy->ZEPH_TensorBuffer_create(1, 3, 198, 198);
        mClassification = mProxy->ZEPH_TensorBuffer_create(1, 5, 9, 9);
        mRegression = mProxy->ZEPH_TensorBuffer_create(1, 20, 9, 9);
    }
    void TearDown() override
    {
        for (ZEPH_TensorBuffer *buffer : {mFeatures, mTemplate, mSearch, mClassification, mRegression}) {
            mProxy->ZEPH_TensorBuffer_destroy(buffer);
        }
    }
    // Returns void because ASSERT_EQ needs that. A size mismatch leaves the buffer unchanged and
    // ends only this helper, not the calling test.
    static void Fill(AiModelManagerProxy *proxy, ZEPH_TensorBuffer *buffer, const std::vector<float> &values)
    {
        ASSERT_EQ(static_cast<size_t>(proxy->ZEPH_TensorBuffer_getBufferSize(buffer)), values.size() * sizeof(float));
        std::memcpy(proxy->ZEPH_TensorBuffer_getRawBuffer(buffer), values.data(), values.size() * sizeof(float));
    }
    // Needs mTemplate filled. The features it writes stay in place for any number of RunUpdate
    // calls.
    int RunInit()
    {
        ZEPH_TensorBuffer *inputs[] = {mTemplate};
        ZEPH_TensorBuffer *outputs[] = {mFeatures};
        return mProxy->ZEPH_ModelManager_runModel(mInit.manager, inputs, 1, outputs, 1, 200, "InitModel");
    }
    // Needs a RunInit first, otherwise it searches with the zeroes the feature buffer was created
    // with. Features come before the search crop, as the model declares them.
    int RunUpdate()
    {
        ZEPH_TensorBuffer *inputs[] = {mFeatures, mSearch};
        ZEPH_TensorBuffer *outputs[] = {mClassification, mRegression};
        return mProxy->ZEPH_ModelManager_runModel(mUpdate.manager, inputs, 2, outputs, 2, 200, "UpdateModel");
    }
    // Points into the live buffer without copying, so a later run changes what it shows and
    // TearDown ends its validity.
    const float *Data(ZEPH_TensorBuffer *buffer)
    {
        return static_cast<const float *>(mProxy->ZEPH_TensorBuffer_getRawBuffer(buffer));
    }

    AiModelManagerProxy *mProxy = AiModelManagerProxy::GetInstance();
    LoadedModel mInit{"InitModel", ModelPath("SiamDW_127.om")};
    LoadedModel mUpdate{"UpdateModel", ModelPath("SiamDW_198.om")};
    ZEPH_TensorBuffer *mFeatures = nullptr;
    ZEPH_TensorBuffer *mTemplate = nullptr;
    ZEPH_TensorBuffer *mSearch = nullptr;
    ZEPH_TensorBuffer *mClassification = nullptr;
    ZEPH_TensorBuffer *mRegression = nullptr;
};

// A 64-pixel texture at the template's centre is found in the search crop at
// the cell of its shift (cells are 8 crop pixels apart, the centre cell is
// (4, 4)), with a high logit there and a small sub-cell offset.
TEST_F(StandinRunTest, UpdateModelFindsTheTemplateAtTheCellOfItsShift)
{
    Fill(mProxy, mTemplate, TexturedCrop(127, 64, 32, 32));
    ASSERT_EQ(RunInit(), 0);
    struct Case {
        int dx, dy;
    };
    // Multiples of 8, so each shift lands on a whole cell, and at most 32, so it stays on the 9 x
    // 9 grid: -32 is cell 0 and 32 is cell 8.
    const Case cases[] = {{0, 0}, {16, 0}, {-24, 8}, {8, -32}, {32, 32}, {-8, 24}};
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "shift " << c.dx << ", " << c.dy);
        // 67 + 32 = 99 is the middle of the 198-pixel crop, so the shift is measured from the
        // centre. The features from the single RunInit above are reused.
        Fill(mProxy, mSearch, TexturedCrop(198, 64, 67 + c.dx, 67 + c.dy));
        ASSERT_EQ(RunUpdate(), 0);
        const float *logits = Data(mClassification);
        const float *regression = Data(mRegression);
        int best = 0;
        // 5 anchors times 81 cells. The strict comparison keeps the first of equal logits, so when
        // the anchors tie the first one wins.
        for (int t = 1; t < 405; ++t) {
            best = logits[t] > logits[best] ? t : best;
        }
        // Dropping the anchor leaves the cell, stored row by row. A shift of (16, 0) should give
        // cell 42: row 4, column 6.
        int row = (best % 81) / 9;
        int col = best % 9;
        EXPECT_EQ(col, 4 + c.dx / 8);
        EXPECT_EQ(row, 4 + c.dy / 8);
        EXPECT_GT(logits[best], 2.0F) << "a match must score high";
        // Anchors share the logit of their cell.
        for (int a = 0; a < 5; ++a) {
            EXPECT_EQ(logits[a * 81 + best % 81], logits[best]);
        }
        // dx, dy of the 64 x 64 anchor (index 2) in units of its side.
        int cell = 2 * 81 + best % 81;
        // The first 405 values hold dx for all anchors and the next 405 hold dy. For cell 40 the
        // indices are 202 and 607. Times 64 the offset is in crop pixels, and 2 is a quarter of a
        // cell.
        EXPECT_LT(std::fabs(regression[cell] * 64.0F), 2.0F);
        EXPECT_LT(std::fabs(regression[405 + cell] * 64.0F), 2.0F);
    }
}

TEST_F(StandinRunTest, MismatchedTensorsAreRefused)
{
    ZEPH_TensorBuffer *image = mProxy->ZEPH_ImageBuffer_create(1, 768, 768, 0);
    // One short of the 127 the init model needs, so the check has to be exact.
    ZEPH_TensorBuffer *small = mProxy->ZEPH_TensorBuffer_create(1, 3, 126, 127);
    struct Case {
        const char *what;
        std::vector<ZEPH_TensorBuffer *> inputs;
        std::vector<ZEPH_TensorBuffer *> outputs;
        const char *model;
    };
    const Case cases[] = {
        {"inputs swapped", {mSearch, mFeatures}, {mClassification, mRegression}, "UpdateModel"},
        {"one input", {mSearch}, {mClassification, mRegression}, "UpdateModel"},
        {"outputs swapped", {mFeatures, mSearch}, {mRegression, mClassification}, "UpdateModel"},
        {"input too small", {small}, {mFeatures}, "InitModel"},
        {"image as input", {image}, {mFeatures}, "InitModel"},
        {"no such model", {mTemplate}, {mFeatures}, "OtherModel"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        StandinLog log;
        // Copied because c is const, and its vectors would only give pointers to const elements.
        std::vector<ZEPH_TensorBuffer *> inputs = c.inputs;
        std::vector<ZEPH_TensorBuffer *> outputs = c.outputs;
        // The unknown name goes to the init manager, which is live and has a model loaded, so the
        // name is the only thing wrong.
        ZEPH_ModelManager *manager = std::string(c.model) == "UpdateModel" ? mUpdate.manager : mInit.manager;
        EXPECT_NE(mProxy->ZEPH_ModelManager_runModel(manager, inputs.data(), static_cast<int>(inputs.size()),
                                                     outputs.data(), static_cast<int>(outputs.size()), 200, c.model),
                  0);
        // A refused run has to leave a line in the log as well as return an error.
        EXPECT_FALSE(log.Lines().empty());
    }
    mProxy->ZEPH_TensorBuffer_destroy(image);
    mProxy->ZEPH_TensorBuffer_destroy(small);
}

TEST_F(StandinRunTest, AnUnloadedModelNoLongerRuns)
{
    // Succeeds with the same manager and buffers, so the failure after unloading comes from the
    // missing model alone.
    ASSERT_EQ(RunInit(), 0);
    ASSERT_EQ(mProxy->ZEPH_ModelManager_unloadModel(mInit.manager), 0);
    EXPECT_NE(RunInit(), 0);
    EXPECT_EQ(mProxy->ZEPH_ModelManager_getModelTensorInfo(mInit.manager, "InitModel"), nullptr);
}

// Every variant the script writes is a graph OpenCV runs (its load ends in a
// trial run), under the name of the tracker it is for.
TEST(StandinServiceTest, EveryVariantOfTheModelScriptLoadsAndRuns)
{
    const char *variants[] = {"default", "hand-set", "learnt", "alt"};
    const char *names[][2] = {
        {"InitModel", "SiamDW_127.om"}, {"UpdateModel", "SiamDW_198.om"}, {"FearModel", "fear_aipp.omc"}};
    for (const char *variant : variants) {
        // The variants share their file names, so each gets a directory of its own.
        std::string dir = CurrentTestDir() + "/" + variant;
        std::string reason;
        if (!TestSupport::MakeModels(variant, dir, reason)) {
            // Leaves the whole test, not just this variant, though failures already found still
            // count.
            GTEST_SKIP() << "cannot write the models: " << reason;
        }
        // Name and file are paired because a tracker's name accepts only that tracker's layout.
        for (const auto &name : names) {
            SCOPED_TRACE(testing::Message() << variant << " " << name[1]);
            StandinLog log;
            LoadedModel model(name[0], dir + "/" + name[1]);
            EXPECT_EQ(model.loadResult, 0) << (log.Lines().empty() ? "no line" : log.Lines().back());
        }
    }
}

TEST(StandinServiceTest, ASecondConformingModelRunsWithItsOwnShapes)
{
    std::string dir = CurrentTestDir();
    std::string reason;
    if (!TestSupport::MakeModels("alt", dir, reason)) {
        GTEST_SKIP() << "cannot write the models: " << reason;
    }
    LoadedModel model("UpdateModel", dir + "/SiamDW_198.om");
    ASSERT_EQ(model.loadResult, 0);
    ZEPH_ModelTensorInfo *info = model.proxy->ZEPH_ModelManager_getModelTensorInfo(model.manager, "UpdateModel");
    ASSERT_NE(info, nullptr);
    // The default model has 7 feature channels here and this one has 5. Both load under the same
    // name, so the reported shape has to come from the file and not from a constant. Only the
    // first input is looked at.
    EXPECT_EQ(Shapes(info->inputShape, 1)[0], (Shape{1, 5, 8, 8}));
    model.proxy->ZEPH_ModelManager_releaseModelTensorInfo(info);
}

} // namespace
