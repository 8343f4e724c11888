// A service that reports Siamese tensors of another size than the tracker's
// buffers hold: the host goes on feeding frames with AI tracking configured,
// and nothing is copied past the tracker's arrays (the sanitizer build
// reports any such read).
#include <gtest/gtest.h>

#include <cstdint>

#include "support/control_file.h"
#include "support/nv21_frame.h"
#include "vo_tracking.h"

// The stand-in service's hook, absent from builds with another service.
extern "C" __attribute__((weak)) void VoInferenceStandinReportTensorShape(const char *modelName, int output, int index,
                                                                          const int32_t *shape);

namespace {

constexpr int kWidth = 320;
constexpr int kHeight = 240;

struct TensorCase {
    const char *what;
    const char *model;
    int output;
    int index;
    int32_t shape[4];
};

TEST(SiameseTensorSizesTest, TensorsOfAnotherSizeAreNeverCopiedPastTheTrackersArrays)
{
    if (VOTRACKING_HOST_INFERENCE == 0 || VoInferenceStandinReportTensorShape == nullptr) {
        GTEST_SKIP() << "needs the stand-in inference service";
    }
    const TensorCase cases[] = {
        {"template crop one value long", "InitModel", 0, 0, {1, 1, 1, 3 * 127 * 127 + 1}},
        {"search crop one value long", "UpdateModel", 0, 1, {1, 1, 1, 3 * 198 * 198 + 1}},
        {"regression one value short", "UpdateModel", 1, 1, {1, 1, 1, 1619}},
    };
    WriteControlFile(VOTRACKING_HOST_ETC_DIR, ControlFileText({{"algoEnable", "1"}, {"aiTracking", "1"}}));
    for (const TensorCase &c : cases) {
        SCOPED_TRACE(c.what);
        VoInferenceStandinReportTensorShape(c.model, c.output, c.index, c.shape);
        ASSERT_EQ(CreateVoTrackingAlgo(), 0);
        TKParamIn in{};
        in.width = kWidth;
        in.height = kHeight;
        in.zoomRatio = 1.0F;
        in.objectNum = 1;
        in.objects[0] = TKObject{{100, 60, 96, 96}, 0.9F, 1};
        TestSupport::Nv21Frame frame(
            kWidth, kHeight, [](int x, int y) { return static_cast<uint8_t>((x * 7 + y * 13) % 200 + 20); },
            [](int, int) { return uint8_t{128}; }, [](int, int) { return uint8_t{128}; });
        in.imageData = frame.Data();
        for (int i = 0; i < 12; ++i) {
            in.odInfoValid = i % 5 == 0 ? 1 : 0;
            TKParamOut out{};
            EXPECT_EQ(ProcessVoTrackingAlgo(&in, &out), 0) << "frame " << i;
        }
        DestroyVoTrackingAlgo();
        VoInferenceStandinReportTensorShape(nullptr, 0, 0, nullptr);
    }
    RemoveControlFile(VOTRACKING_HOST_ETC_DIR);
}

} // namespace
