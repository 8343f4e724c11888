// Small benchmark sequences the evaluation tests make themselves: a textured
// square gliding over a noisy background, its ground truth and attributes.
#ifndef VOTRACK_TESTS_EVAL_SEQUENCES_H
#define VOTRACK_TESTS_EVAL_SEQUENCES_H

#include <opencv2/imgcodecs.hpp>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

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

} // namespace votrack_test

#endif // VOTRACK_TESTS_EVAL_SEQUENCES_H
