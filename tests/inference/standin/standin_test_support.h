// Shared pieces of the stand-in's tests (header only): its log lines, and planar RGB crops
// with a textured target.
#ifndef TESTS_INFERENCE_STANDIN_STANDIN_TEST_SUPPORT_H
#define TESTS_INFERENCE_STANDIN_STANDIN_TEST_SUPPORT_H

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "inference/ai_model_manager_proxy.h"
#include "inference/standin/standin_log_hooks.h"

namespace StandinTest {

// Collects the stand-in's own log lines while alive.
class StandinLog {
public:
    StandinLog();
    ~StandinLog();
    // Copying is off because the registered sink holds this object's address, and a copy's
    // destructor would unregister it.
    StandinLog(const StandinLog &) = delete;
    StandinLog &operator=(const StandinLog &) = delete;

    bool Contains(const std::string &text) const;
    const std::vector<std::string> &Lines() const { return mLines; }

private:
    static void Sink(Platform::LogLevel level, const char *tag, const char *message, void *user);
    std::vector<std::string> mLines;
};

// A planar RGB crop of side n: a smooth background and, when patch > 0, a
// seeded texture of patch x patch pixels with its top-left corner at (x, y).
std::vector<float> TexturedCrop(int n, int patch, int x, int y, uint32_t seed = 7);

// One model loaded into a manager of its own, released at the end.
struct LoadedModel {
    LoadedModel(const std::string &name, const std::string &path);
    ~LoadedModel();
    LoadedModel(const LoadedModel &) = delete;
    LoadedModel &operator=(const LoadedModel &) = delete;

    AiModelManagerProxy *proxy;
    ZEPH_ModelManager *manager = nullptr;
    std::string name;
    // Stays -1 until the load call returns. The constructor does not check it, so a test has to.
    int loadResult = -1;
};

ZEPH_ModelDescription Description(const char *name, const char *path);

inline StandinLog::StandinLog()
{
    VoInferenceStandinSetLogSink(&StandinLog::Sink, this);
    VoInferenceStandinSetLogThreshold(Platform::LogLevel::Debug);
}

inline StandinLog::~StandinLog()
{
    // Clears the sink whichever collector set it, so two collectors must not overlap. The
    // threshold goes to Warn, not back to the level that held before.
    VoInferenceStandinSetLogSink(nullptr, nullptr);
    VoInferenceStandinSetLogThreshold(Platform::LogLevel::Warn);
}

inline bool StandinLog::Contains(const std::string &text) const
{
    for (const std::string &line : mLines) {
        if (line.find(text) != std::string::npos) {
            return true;
        }
    }
    return false;
}

inline void StandinLog::Sink(Platform::LogLevel, const char *, const char *message, void *user)
{
    // The user pointer is the one given at registration. Level and tag are dropped, so Contains
    // can match message text only.
    static_cast<StandinLog *>(user)->mLines.push_back(message);
}

inline std::vector<float> TexturedCrop(int n, int patch, int x, int y, uint32_t seed)
{
    std::vector<float> crop(static_cast<size_t>(3) * n * n);
    uint32_t state = seed;
    std::vector<float> texture(static_cast<size_t>(3) * patch * patch);
    for (float &value : texture) {
        // Unsigned wraparound is this generator's modulus, so a seed gives the same texture on
        // each run. The next line takes the top byte, the low bits of such a generator repeating
        // soon, and maps 0..255 to 30..230.
        state = state * 1664525U + 1013904223U;
        value = 30.0F + static_cast<float>(state >> 24) * (200.0F / 255.0F);
    }
    for (int p = 0; p < 3; ++p) {
        for (int row = 0; row < n; ++row) {
            for (int col = 0; col < n; ++col) {
                // Plane 0 varies by row only, the others along columns too: p = 2, row 10, col 20
                // gives 90 + 0.2 * 50 = 100.
                float value = 90.0F + 0.2F * static_cast<float>(row + p * col);
                int tx = col - x;
                int ty = row - y;
                // The patch is clipped to the crop, so x and y may be negative: with x = -2,
                // column 0 shows texture column 2.
                if (tx >= 0 && ty >= 0 && tx < patch && ty < patch) {
                    value = texture[(static_cast<size_t>(p) * patch + ty) * patch + tx];
                }
                crop[(static_cast<size_t>(p) * n + row) * n + col] = value;
            }
        }
    }
    return crop;
}

inline ZEPH_ModelDescription Description(const char *name, const char *path)
{
    // Static, so the pointers to it stay valid after the return. The name and path pointers are
    // stored as given, and their strings must outlive the description.
    static const char kEmpty[] = "";
    ZEPH_ModelDescription description;
    std::memset(&description, 0, sizeof(description));
    description.name = name;
    description.path = path;
    description.reserved0 = kEmpty;
    description.reserved1 = kEmpty;
    description.reserved2 = kEmpty;
    description.param0 = 1;
    description.param1 = 3;
    description.param2 = 1;
    return description;
}

inline LoadedModel::LoadedModel(const std::string &modelName, const std::string &path)
    : proxy(AiModelManagerProxy::GetInstance()), name(modelName)
{
    manager = proxy->ZEPH_ModelManager_create(nullptr);
    ZEPH_ModelDescription description = Description(name.c_str(), path.c_str());
    loadResult = proxy->ZEPH_ModelManager_loadFromModelDescriptions(manager, &description, 1);
}

inline LoadedModel::~LoadedModel()
{
    // Unloading comes before destroying, since it still needs the manager. Both run even when
    // loadResult reports a failure.
    proxy->ZEPH_ModelManager_unloadModel(manager);
    proxy->ZEPH_ModelManager_destroy(manager);
}

} // namespace StandinTest

#endif // TESTS_INFERENCE_STANDIN_STANDIN_TEST_SUPPORT_H
