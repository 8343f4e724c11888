// What every harness run shares: the library reads its control file from a
// folder of the run's own, which holds no model files unless the run asks for
// them; the log is formatted at every level (so a bad argument to a log line
// shows) but printed nowhere unless VOTRACKING_FUZZ_LOG is 1; and whatever instance the input left behind is
// destroyed at the end.
#ifndef FUZZ_HARNESS_HARNESS_SESSION_H
#define FUZZ_HARNESS_HARNESS_SESSION_H

#include <cstddef>
#include <cstdint>
#include <string>

namespace FuzzHarness {

class HarnessSession {
public:
    explicit HarnessSession(const std::string &dir);
    ~HarnessSession();
    HarnessSession(const HarnessSession &) = delete;
    HarnessSession &operator=(const HarnessSession &) = delete;

    // Replaces the control file in the session's folder.
    bool WriteControlFile(const uint8_t *data, size_t size) const;
    bool WriteControlFile(const std::string &text) const
    {
        return WriteControlFile(reinterpret_cast<const uint8_t *>(text.data()), text.size());
    }

    // Which model files the folder holds. Loading them costs far more than a
    // frame, so only the runs that ask pay for it.
    enum class Models {
        kNone,
        kDefault,
        // The default Siamese pair, and a saliency model whose every cell scores +inf.
        kInfiniteSaliencyScores,
        // The default Siamese pair, and a saliency model whose every box has its corners crossed.
        kCrossedSaliencyBoxes,
    };

    // Links the model files from the tree into the folder, or removes them;
    // where the tree has no models nothing is linked.
    void SetModels(Models models) const;

private:
    std::string ConfigPath() const;

    std::string mDir;
};

} // namespace FuzzHarness

#endif // FUZZ_HARNESS_HARNESS_SESSION_H
