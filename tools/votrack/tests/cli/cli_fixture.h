// What the tests of the built votrack program share: running it with its
// output captured, reading its files, and frames made for the test.
#ifndef VOTRACK_CLI_FIXTURE_H
#define VOTRACK_CLI_FIXTURE_H

#include <gtest/gtest.h>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace votrack_cli {

// Outcome of one finished program run; exitCode is -1 when the program did not exit normally, for
// instance when a signal ended it.
struct RunResult {
    int exitCode;
    std::string out;
    std::string err;
};

// Makes one shell word of any argument. Single quotes stop all expansion, and an inner quote
// closes, escapes and reopens them: it's becomes 'it'\''s'.
inline std::string Quote(const std::string &arg)
{
    std::string quoted = "'";
    for (char c : arg) {
        quoted += (c == '\'') ? std::string("'\\''") : std::string(1, c);
    }
    return quoted + "'";
}

// A file that cannot be opened reads as an empty string, so a missing output shows up as a content
// mismatch.
inline std::string ReadFile(const fs::path &path)
{
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

inline std::vector<std::string> Lines(const std::string &text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        lines.push_back(line);
    }
    return lines;
}

// Splits at every comma with no quoting rules. "a,,b" gives three fields, the middle one empty,
// but a trailing comma adds none.
inline std::vector<std::string> CsvFields(const std::string &line)
{
    std::vector<std::string> fields;
    std::stringstream in(line);
    std::string field;
    while (std::getline(in, field, ',')) {
        fields.push_back(field);
    }
    return fields;
}

class VotrackCliTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const ::testing::TestInfo *info = ::testing::UnitTest::GetInstance()->current_test_info();
        // Test name plus process id keeps tests running in parallel processes out of each other's
        // folders.
        mDir = fs::path(VOTRACK_TEST_TMP_DIR) / (std::string(info->name()) + "-" + std::to_string(getpid()));
        fs::remove_all(mDir);
        fs::create_directories(mDir);
    }
    void TearDown() override
    {
        // A failed test keeps its folder so its frames and captured output can be inspected.
        if (!HasFailure()) {
            fs::remove_all(mDir);
        }
    }

    // A textured square moving 3 pixels right per frame over a noisy background.
    fs::path MakeFrames(const std::string &name, int count, cv::Size size = cv::Size(160, 120))
    {
        fs::path dir = mDir / name;
        fs::create_directories(dir);
        // The fixed seed gives identical pixels on every run.
        cv::RNG rng(11);
        cv::Mat background(size, CV_8UC3);
        rng.fill(background, cv::RNG::UNIFORM, 60, 120);
        cv::Mat patch(24, 24, CV_8UC3);
        rng.fill(patch, cv::RNG::UNIFORM, 0, 255);
        for (int i = 0; i < count; ++i) {
            // Each frame starts from a fresh copy; drawing on the shared background would leave a
            // trail of earlier squares.
            cv::Mat frame = background.clone();
            // The square must stay inside the frame or OpenCV throws: at width 160, 40 + 3i + 24
            // <= 160 allows i up to 32, so at most 33 frames.
            patch.copyTo(frame(cv::Rect(40 + 3 * i, 40, 24, 24)));
            char file[32];
            std::snprintf(file, sizeof(file), "%04d.png", i + 1);
            cv::imwrite((dir / file).string(), frame);
        }
        return dir;
    }

    RunResult Run(const std::vector<std::string> &args)
    {
        std::string command = Quote(VOTRACK_BINARY);
        for (const std::string &arg : args) {
            command += " " + Quote(arg);
        }
        // Both capture files are overwritten by the next Run, so earlier output survives only in
        // its RunResult.
        fs::path out = mDir / "stdout.txt", err = mDir / "stderr.txt";
        // Empty standard input keeps the program from waiting on a terminal.
        command += " >" + Quote(out.string()) + " 2>" + Quote(err.string()) + " </dev/null";
        int status = std::system(command.c_str());
        RunResult result;
        result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        result.out = ReadFile(out);
        result.err = ReadFile(err);
        return result;
    }

    void WriteText(const fs::path &path, const std::string &text) { std::ofstream(path, std::ios::binary) << text; }

    fs::path mDir;
};

// The column of `name` in a CSV header.
inline size_t Column(const std::vector<std::string> &header, const std::string &name)
{
    // A name that is absent gives header.size(), which is out of range as an index, so check it
    // before use.
    return static_cast<size_t>(std::find(header.begin(), header.end(), name) - header.begin());
}

} // namespace votrack_cli

#endif // VOTRACK_CLI_FIXTURE_H
