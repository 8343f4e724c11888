// A device folder whose model file is a FIFO or a link to a device: creating
// the algorithm must come back, without the models, in a moment. The test
// swaps a model file of the host folder for the bad one and puts it back.
#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "support/control_file.h"
#include "support/create_watchdog.h"
#include "vo_tracking.h"

namespace {

namespace fs = std::filesystem;

// Puts the bad file in place of the model for the object's life.
class SwappedModel {
public:
    explicit SwappedModel(const std::string &path) : mPath(path), mAside(path + ".aside") { fs::rename(mPath, mAside); }
    ~SwappedModel()
    {
        std::error_code ignored;
        fs::remove(mPath, ignored);
        fs::rename(mAside, mPath, ignored);
    }
    SwappedModel(const SwappedModel &) = delete;
    SwappedModel &operator=(const SwappedModel &) = delete;

private:
    std::string mPath;
    std::string mAside;
};

struct BadFileCase {
    const char *what;
    const char *model;
    const char *switchName;
    bool fifo; // else a link to /dev/zero
};

TEST(ModelFilesTest, CreateComesBackWhenAModelFileIsAFifoOrADevice)
{
    if (VOTRACKING_HOST_INFERENCE == 0) {
        GTEST_SKIP() << "the inference service is unavailable in this build";
    }
    const BadFileCase cases[] = {
        {"the Siamese init model a FIFO", "SiamDW_127.om", "aiTracking", true},
        {"the Siamese update model a link to /dev/zero", "SiamDW_198.om", "aiTracking", false},
        {"the saliency model a FIFO", "fear_aipp.omc", "saliencyTracking", true},
    };
    for (const BadFileCase &c : cases) {
        SCOPED_TRACE(c.what);
        WriteControlFile(VOTRACKING_HOST_ETC_DIR, ControlFileText({{"algoEnable", "1"}, {c.switchName, "1"}}));
        const std::string path = std::string(VOTRACKING_HOST_ETC_DIR) + "/" + c.model;
        SwappedModel swapped(path);
        if (c.fifo) {
            ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
        } else {
            fs::create_symlink("/dev/zero", path);
        }
        bool returned = false;
        EXPECT_EQ(CreateWithWatchdog(returned), 0);
        EXPECT_TRUE(returned) << "creation hangs on the model file";
        DestroyVoTrackingAlgo();
    }
    RemoveControlFile(VOTRACKING_HOST_ETC_DIR);
}

// The opens of one file while the object lives.
class OpenWatch {
public:
    explicit OpenWatch(const std::string &path) : mFd(inotify_init1(IN_NONBLOCK))
    {
        mWatch = mFd >= 0 ? inotify_add_watch(mFd, path.c_str(), IN_OPEN) : -1;
    }
    ~OpenWatch()
    {
        if (mFd >= 0) {
            close(mFd);
        }
    }
    OpenWatch(const OpenWatch &) = delete;
    OpenWatch &operator=(const OpenWatch &) = delete;

    bool Watching() const { return mWatch >= 0; }
    int Opens()
    {
        alignas(inotify_event) char buffer[4096];
        int opens = 0;
        for (ssize_t n; (n = read(mFd, buffer, sizeof(buffer))) > 0;) {
            for (ssize_t at = 0; at < n;) {
                const auto *event = reinterpret_cast<const inotify_event *>(buffer + at);
                opens += (event->mask & IN_OPEN) != 0 ? 1 : 0;
                at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            }
        }
        return opens;
    }

private:
    int mFd;
    int mWatch = -1;
};

// The saliency network is most of the memory the library takes: with its
// switch off, its model file is not even opened.
TEST(ModelFilesTest, TheSaliencyModelIsOpenedOnlyWithItsSwitchOn)
{
    if (VOTRACKING_HOST_INFERENCE == 0) {
        GTEST_SKIP() << "the inference service is unavailable in this build";
    }
    const std::string path = std::string(VOTRACKING_HOST_ETC_DIR) + "/fear_aipp.omc";
    for (const char *on : {"0", "1"}) {
        SCOPED_TRACE(std::string("saliencyTracking ") + on);
        WriteControlFile(VOTRACKING_HOST_ETC_DIR, ControlFileText({{"algoEnable", "1"}, {"saliencyTracking", on}}));
        OpenWatch watch(path);
        ASSERT_TRUE(watch.Watching()) << path;
        ASSERT_EQ(CreateVoTrackingAlgo(), 0);
        DestroyVoTrackingAlgo();
        EXPECT_EQ(watch.Opens() > 0, on[0] == '1');
    }
    RemoveControlFile(VOTRACKING_HOST_ETC_DIR);
}

} // namespace
