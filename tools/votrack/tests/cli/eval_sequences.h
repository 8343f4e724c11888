// Small benchmark sequences the evaluation tests make themselves: a textured
// square gliding over a noisy background, its ground truth and attributes,
// and the built votrack run on them.
#ifndef VOTRACK_TESTS_EVAL_SEQUENCES_H
#define VOTRACK_TESTS_EVAL_SEQUENCES_H

#include <opencv2/imgcodecs.hpp>

#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace votrack_test {

namespace fs = std::filesystem;

// `frames` frames of 160 x 120; the square moves `step` pixels right per
// frame from x = 30. attributes: the line of attributes.txt, none when empty.
inline void MakeSequence(const fs::path &dir, int frames, int step, const std::string &attributes, int seed = 3)
{
    fs::create_directories(dir / "img");
    cv::RNG rng(static_cast<uint64_t>(seed));
    cv::Mat background(120, 160, CV_8UC3), patch(24, 24, CV_8UC3);
    rng.fill(background, cv::RNG::UNIFORM, 60, 120);
    rng.fill(patch, cv::RNG::UNIFORM, 0, 255);
    std::ofstream truth(dir / "groundtruth_rect.txt");
    for (int i = 0; i < frames; ++i) {
        cv::Mat frame = background.clone();
        const int x = 30 + step * i;
        patch.copyTo(frame(cv::Rect(x, 40, 24, 24)));
        char name[32];
        std::snprintf(name, sizeof(name), "img/%04d.png", i + 1);
        cv::imwrite((dir / name).string(), frame);
        truth << x + 1 << ",41,24,24\n";
    }
    if (!attributes.empty()) {
        std::ofstream(dir / "attributes.txt") << attributes << "\n";
    }
}

inline std::string Slurp(const fs::path &path)
{
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

struct Outcome {
    int code = -1;
    std::string output; // stdout and stderr together
};

// `command` through the shell, its output captured.
inline Outcome Shell(const std::string &command)
{
    Outcome outcome;
    FILE *pipe = popen((command + " 2>&1 </dev/null").c_str(), "r");
    if (pipe == nullptr) {
        return outcome;
    }
    char buffer[4096];
    size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof(buffer), pipe)) > 0) {
        outcome.output.append(buffer, n);
    }
    const int status = pclose(pipe);
    outcome.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return outcome;
}

// votrack with the arguments, each quoted for the shell.
inline Outcome Votrack(const std::vector<std::string> &args)
{
    std::string command = std::string("'") + VOTRACK_BINARY + "'";
    for (const std::string &arg : args) {
        command += " '" + arg + "'";
    }
    return Shell(command);
}

} // namespace votrack_test

#endif // VOTRACK_TESTS_EVAL_SEQUENCES_H
