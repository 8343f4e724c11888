// votrack live in a real window: an X server of its own (Xvfb), the mouse
// and the keys driven with xdotool, the screen read back with xwd. Skipped,
// with the reason, where those programs are not installed.
#include <gtest/gtest.h>
#include <opencv2/imgcodecs.hpp>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char **environ;

namespace fs = std::filesystem;

namespace {

bool OnPath(const std::string &program)
{
    return std::system(("command -v " + program + " >/dev/null 2>&1").c_str()) == 0;
}

std::string ReadFile(const fs::path &path)
{
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// A child process started with its output in a file, ended by its id.
class Child {
public:
    Child(const std::vector<std::string> &args, const fs::path &output, const std::vector<std::string> &env = {})
    {
        std::vector<char *> argv;
        for (const std::string &a : args) {
            argv.push_back(const_cast<char *>(a.c_str()));
        }
        argv.push_back(nullptr);
        std::vector<std::string> envText(env);
        for (char **e = environ; *e != nullptr; ++e) {
            envText.push_back(*e);
        }
        std::vector<char *> envp;
        for (const std::string &e : envText) {
            envp.push_back(const_cast<char *>(e.c_str()));
        }
        envp.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, (output.string() + ".err").c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
        if (posix_spawnp(&mPid, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0) {
            mPid = -1;
        }
        posix_spawn_file_actions_destroy(&actions);
    }
    ~Child()
    {
        if (mPid > 0 && !Exited(std::chrono::milliseconds(0))) {
            kill(mPid, SIGTERM);
            Exited(std::chrono::milliseconds(3000));
        }
    }
    bool Started() const { return mPid > 0; }
    // Waits up to `limit` for the child to end; its exit code in mStatus.
    bool Exited(std::chrono::milliseconds limit)
    {
        if (mDone) {
            return true;
        }
        auto end = std::chrono::steady_clock::now() + limit;
        do {
            if (waitpid(mPid, &mStatus, WNOHANG) == mPid) {
                mDone = true;
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        } while (std::chrono::steady_clock::now() < end);
        return false;
    }
    int ExitCode() const { return mDone && WIFEXITED(mStatus) ? WEXITSTATUS(mStatus) : -1; }

private:
    pid_t mPid = -1;
    int mStatus = 0;
    bool mDone = false;
};

// Polls `path` until it holds `text`.
bool WaitFor(const fs::path &path, const std::string &text, std::chrono::milliseconds limit)
{
    auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
        if (ReadFile(path).find(text) != std::string::npos) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

int Shell(const std::string &display, const std::string &command)
{
    return std::system(("DISPLAY=" + display + " " + command).c_str());
}

TEST(VotrackLiveWindow, DragTouchesTheBoxAndTheOverlayShowsTheMode)
{
    for (const char *program : {"Xvfb", "xdotool", "xwd", "xwdtopnm"}) {
        if (!OnPath(program)) {
            GTEST_SKIP() << program << " is not installed (scripts/install-deps.sh installs xvfb, xdotool, x11-apps, "
                         << "netpbm)";
        }
    }
    const fs::path dir = fs::path(VOTRACK_TEST_TMP_DIR) / ("live-" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "frames");
    // A textured square moving 3 pixels right per frame over a noisy background.
    cv::RNG rng(11);
    cv::Mat background(240, 320, CV_8UC3);
    rng.fill(background, cv::RNG::UNIFORM, 60, 120);
    cv::Mat patch(40, 40, CV_8UC3);
    rng.fill(patch, cv::RNG::UNIFORM, 0, 255);
    for (int i = 0; i < 12; ++i) {
        cv::Mat frame = background.clone();
        patch.copyTo(frame(cv::Rect(100 + 3 * i, 90, 40, 40)));
        char name[32];
        std::snprintf(name, sizeof(name), "%04d.png", i + 1);
        cv::imwrite((dir / "frames" / name).string(), frame);
    }

    // A display number of the server's own choosing, written to a file.
    const fs::path displayFile = dir / "display";
    Child server({"sh", "-c", "exec Xvfb -displayfd 3 -screen 0 640x480x24 -nolisten tcp 3>" + displayFile.string()},
                 dir / "xvfb.txt");
    ASSERT_TRUE(server.Started());
    ASSERT_TRUE(WaitFor(displayFile, "\n", std::chrono::milliseconds(10000))) << "Xvfb did not start";
    std::string number = ReadFile(displayFile);
    number.erase(number.find('\n'));
    const std::string display = ":" + number;

    const fs::path out = dir / "live.txt";
    // In a sanitizer build the leak check would report what the window's
    // desktop libraries keep to the end of the process.
    Child live({VOTRACK_BINARY, "live", (dir / "frames").string(), "--paused"}, out,
               {"DISPLAY=" + display, std::string("LSAN_OPTIONS=suppressions=") + VOTRACK_WINDOW_LEAK_SUPPRESSIONS});
    ASSERT_TRUE(live.Started());
    const fs::path window = dir / "window";
    ASSERT_EQ(Shell(display, "timeout 20 xdotool search --sync --name 'votrack live' >" + window.string()), 0)
        << ReadFile(out.string() + ".err");
    std::string id = ReadFile(window);
    id.erase(id.find('\n'));
    ASSERT_TRUE(WaitFor(out, "window open on frame 1", std::chrono::milliseconds(10000))) << ReadFile(out);

    // A drag from the square's top-left corner to its bottom-right one, as a user draws it.
    ASSERT_EQ(Shell(display, "xdotool mousemove --window " + id + " 100 90 mousedown 1 mousemove --window " + id +
                                 " 120 110 mousemove --window " + id + " 140 130 mouseup 1 2>/dev/null"),
              0);
    EXPECT_TRUE(WaitFor(out, "touch #1 at frame 1: 100,90,40,40", std::chrono::milliseconds(5000))) << ReadFile(out);
    // Two frames on: the square moved 6 pixels, the box follows it.
    Shell(display, "xdotool key --window " + id + " period period 2>/dev/null");
    std::this_thread::sleep_for(std::chrono::milliseconds(800));
    const fs::path shot = dir / "shot.ppm";
    ASSERT_EQ(Shell(display, "xwd -root -silent | xwdtopnm >" + shot.string() + " 2>/dev/null"), 0);
    Shell(display, "xdotool key --window " + id + " q 2>/dev/null");
    EXPECT_TRUE(live.Exited(std::chrono::milliseconds(5000))) << "q did not close the window";
    EXPECT_EQ(live.ExitCode(), 0) << ReadFile(out.string() + ".err");

    cv::Mat screen = cv::imread(shot.string());
    ASSERT_FALSE(screen.empty());
    // The touch mode's green box around the square where it is now (x 106),
    // and nowhere else between the caption and the lines at the bottom.
    int nearBox = 0, elsewhere = 0;
    for (int y = 40; y < 170; ++y) {
        for (int x = 0; x < 320; ++x) {
            cv::Vec3b p = screen.at<cv::Vec3b>(y, x);
            if (p[1] > 180 && p[0] < 110 && p[2] < 110) {
                const bool inBox = x >= 100 && x <= 152 && y >= 84 && y <= 136;
                (inBox ? nearBox : elsewhere) += 1;
            }
        }
    }
    EXPECT_GT(nearBox, 100) << "no box of the touch mode's colour on the square";
    EXPECT_LT(elsewhere, nearBox / 4) << "the touch mode's colour away from the square";
    // The caption at the top left is drawn in the same colour ("frame 3  touch ...").
    int caption = 0;
    for (int y = 0; y < 30; ++y) {
        for (int x = 0; x < 200; ++x) {
            cv::Vec3b p = screen.at<cv::Vec3b>(y, x);
            caption += p[1] > 150 && p[0] < 120 && p[2] < 120 ? 1 : 0;
        }
    }
    EXPECT_GT(caption, 30) << "no caption in the touch mode's colour";
    if (!HasFailure()) {
        fs::remove_all(dir);
    }
}

} // namespace
