// Small sequences in the layout of each benchmark, made by the tests: a
// textured square gliding right over a noisy background, gone from the
// frames listed as absent, with that absence written as the layout writes it.
#ifndef VOTRACK_TESTS_LAYOUT_SEQUENCES_H
#define VOTRACK_TESTS_LAYOUT_SEQUENCES_H

#include "dataset/sequence.h"

#include <opencv2/imgcodecs.hpp>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

namespace votrack_test {

namespace fs = std::filesystem;

// Where the square is on frame i (0-based): 24 x 24 at (30 + step * i, 40), 0-based pixels.
inline int SquareX(int i, int step)
{
    return 30 + step * i;
}
constexpr int kSquareY = 40;
constexpr int kSquareSize = 24;

struct LayoutSequence {
    votrack::Layout layout;
    std::string name; // its path below the root: "cls/cls-1" for LaSOT, "UAV123/seq" for UAV123, "TRAIN_0/seq"
    int frames = 10;
    int step = 2;
    std::set<int> absent; // 0-based frames without the target
};

inline std::string Printf(const char *format, int value)
{
    char text[64];
    std::snprintf(text, sizeof(text), format, value);
    return text;
}

// Writes the frames of `seq` into `dir`, named by `format` from `first`.
inline void WriteSquareFrames(const fs::path &dir, const LayoutSequence &seq, const char *format, int first)
{
    fs::create_directories(dir);
    cv::RNG rng(7);
    cv::Mat background(120, 160, CV_8UC3), patch(kSquareSize, kSquareSize, CV_8UC3);
    rng.fill(background, cv::RNG::UNIFORM, 60, 120);
    rng.fill(patch, cv::RNG::UNIFORM, 0, 255);
    for (int i = 0; i < seq.frames; ++i) {
        cv::Mat frame = background.clone();
        if (seq.absent.count(i) == 0) {
            patch.copyTo(frame(cv::Rect(SquareX(i, seq.step), kSquareY, kSquareSize, kSquareSize)));
        }
        cv::imwrite((dir / Printf(format, first + i)).string(), frame);
    }
}

// Box lines with the given origin; an absent frame as `absentLine`, or as
// the last box when `absentLine` is empty (flag files then say it is absent).
inline std::string BoxLines(const LayoutSequence &seq, int origin, const std::string &absentLine, bool polygon = false)
{
    std::string text;
    for (int i = 0; i < seq.frames; ++i) {
        const int x = SquareX(i, seq.step) + origin, y = kSquareY + origin, s = kSquareSize;
        if (seq.absent.count(i) != 0 && !absentLine.empty()) {
            text += absentLine + "\n";
        } else if (polygon) {
            text += std::to_string(x) + "," + std::to_string(y) + "," + std::to_string(x + s) + "," +
                    std::to_string(y) + "," + std::to_string(x + s) + "," + std::to_string(y + s) + "," +
                    std::to_string(x) + "," + std::to_string(y + s) + "\n";
        } else {
            text +=
                std::to_string(x) + "," + std::to_string(y) + "," + std::to_string(s) + "," + std::to_string(s) + "\n";
        }
    }
    return text;
}

// 1 on the frames of `set`, else 0.
inline std::string Flags(int frames, const std::set<int> &set, const char *separator)
{
    std::string text;
    for (int i = 0; i < frames; ++i) {
        text += (i > 0 ? separator : "") + std::string(set.count(i) != 0 ? "1" : "0");
    }
    return text + "\n";
}

// The members of `set` at even (parity 0) or odd (1) positions in it.
inline std::set<int> EveryOther(const std::set<int> &set, int parity)
{
    std::set<int> kept;
    int k = 0;
    for (int v : set) {
        if (k++ % 2 == parity) {
            kept.insert(v);
        }
    }
    return kept;
}

inline void WriteFile(const fs::path &path, const std::string &text)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

inline void AppendLine(const fs::path &path, const std::string &line)
{
    std::ofstream(path, std::ios::app) << line << "\n";
}

// One sequence of each layout, each with absent frames, placed below a root
// by the folder of its benchmark, and the name the search gives it.
struct PlacedSequence {
    const char *below;
    LayoutSequence seq;
    const char *name;
};

inline std::vector<PlacedSequence> MixedSet()
{
    using votrack::Layout;
    return {
        {"got10k", {Layout::Got10k, "val/GOT-10k_Val_000001", 9, 2, {3, 4}}, "got10k/val/GOT-10k_Val_000001"},
        {"lasot", {Layout::Lasot, "square/square-1", 8, 3, {2, 5}}, "lasot/square/square-1"},
        {"otb", {Layout::Otb, "Square", 7, 2, {6}}, "otb/Square"},
        {"trackingnet", {Layout::TrackingNet, "TRAIN_0/sq_a", 6, 2, {5}}, "trackingnet/TRAIN_0/sq_a"},
        {"uav", {Layout::Uav123, "UAV123/square1", 10, 1, {4, 5, 6}}, "uav/UAV123/square1"},
        {"vot", {Layout::Vot, "square", 8, 2, {7}}, "vot/square"},
    };
}

// Writes `seq` below `root` in its layout.
inline void WriteLayoutSequence(const fs::path &root, const LayoutSequence &seq)
{
    using votrack::Layout;
    const fs::path dir = root / seq.name;
    switch (seq.layout) {
        case Layout::Otb:
            WriteSquareFrames(dir / "img", seq, "%04d.jpg", 1);
            WriteFile(dir / "groundtruth_rect.txt", BoxLines(seq, 1, "0,0,0,0"));
            break;
        case Layout::Got10k: {
            WriteSquareFrames(dir, seq, "%08d.jpg", 1);
            WriteFile(dir / "groundtruth.txt", BoxLines(seq, 0, ""));
            WriteFile(dir / "absence.label", Flags(seq.frames, seq.absent, "\n"));
            std::string cover;
            for (int i = 0; i < seq.frames; ++i) {
                cover += seq.absent.count(i) != 0 ? "0\n" : "8\n";
            }
            WriteFile(dir / "cover.label", cover);
            AppendLine(dir.parent_path() / "list.txt", dir.filename().string());
            break;
        }
        case Layout::Lasot:
            WriteSquareFrames(dir / "img", seq, "%08d.jpg", 1);
            WriteFile(dir / "groundtruth.txt", BoxLines(seq, 1, ""));
            // Alternate absent frames as occluded and as out of view: either makes a frame absent.
            WriteFile(dir / "full_occlusion.txt", Flags(seq.frames, EveryOther(seq.absent, 0), ","));
            WriteFile(dir / "out_of_view.txt", Flags(seq.frames, EveryOther(seq.absent, 1), ","));
            WriteFile(dir / "nlp.txt", "a textured square gliding right\n");
            break;
        case Layout::Uav123: {
            const std::string set = fs::path(seq.name).parent_path().string();
            const std::string name = fs::path(seq.name).filename().string();
            WriteSquareFrames(root / "data_seq" / set / name, seq, "%06d.jpg", 1);
            WriteFile(root / "anno" / set / (name + ".txt"), BoxLines(seq, 1, "NaN,NaN,NaN,NaN"));
            break;
        }
        case Layout::TrackingNet: {
            const std::string split = fs::path(seq.name).parent_path().string();
            const std::string name = fs::path(seq.name).filename().string();
            WriteSquareFrames(root / split / "frames" / name, seq, "%d.jpg", 0);
            WriteFile(root / split / "anno" / (name + ".txt"), BoxLines(seq, 0, "0,0,0,0"));
            break;
        }
        case Layout::Vot:
            WriteSquareFrames(dir / "color", seq, "%08d.jpg", 1);
            WriteFile(dir / "sequence",
                      "channels.color=color/%08d.jpg\nformat=default\nfps=30\nname=" + dir.filename().string() + "\n");
            WriteFile(dir / "groundtruth.txt", BoxLines(seq, 0, "nan,nan,nan,nan", true));
            WriteFile(dir / "occlusion.tag", Flags(seq.frames, seq.absent, "\n"));
            WriteFile(dir / "camera_motion.tag", "");
            AppendLine(dir.parent_path() / "list.txt", dir.filename().string());
            break;
    }
}

} // namespace votrack_test

#endif // VOTRACK_TESTS_LAYOUT_SEQUENCES_H
