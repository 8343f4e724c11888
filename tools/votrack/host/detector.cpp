/*
 * Supplies the object list a host's detector would give, using OpenCV's HOG people detector or a
 * Haar cascade. DetectorRun makes the detector once from the options and runs it on every n-th
 * frame, filling the host inputs or marking them as holding no detection. Both detectors pass
 * their raw rectangles and margins through one common step that clips, scores, filters, sorts and
 * limits them. The drawing function paints such a list onto a frame of another scale.
 */
#include "host/detector.h"

#include "common/error.h"

#include <opencv2/imgproc.hpp>
#include <opencv2/objdetect.hpp>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <numeric>

namespace fs = std::filesystem;

namespace votrack {
namespace {

constexpr const char *kCascadeDir = "/usr/share/opencv4/haarcascades";

// Detector margins (HOG's SVM output, a cascade's last-stage weight) mapped
// into 0..1, the range a host detector reports scores in.
float Squash(double margin)
{
    return static_cast<float>(1.0 / (1.0 + std::exp(-margin)));
}

std::vector<TKObject> Best(const std::vector<cv::Rect> &rects, const std::vector<double> &margins, const cv::Size &size,
                           int label, double minScore)
{
    std::vector<TKObject> objects;
    const cv::Rect frame(0, 0, size.width, size.height);
    for (size_t i = 0; i < rects.size(); ++i) {
        // Detectors can return boxes that reach past the border; the intersection trims them, and
        // one wholly outside becomes empty and is dropped below.
        const cv::Rect r = rects[i] & frame;
        // A rectangle without a margin counts as 0, hence a score of 0.5. The minimum score is
        // compared after the mapping, so it is meant on the 0..1 scale.
        const float score = Squash(i < margins.size() ? margins[i] : 0.0);
        if (r.width > 0 && r.height > 0 && score >= minScore) {
            objects.push_back(TKObject{TKRect{r.x, r.y, r.width, r.height}, score, label});
        }
    }
    // Must come before the cut to TK_MAX_OBJECT_NUM, so that the weakest are the ones lost. Being
    // stable, it leaves equal scores in the detector's order, and repeated runs agree.
    std::stable_sort(objects.begin(), objects.end(),
                     [](const TKObject &a, const TKObject &b) { return a.score > b.score; });
    if (objects.size() > static_cast<size_t>(TK_MAX_OBJECT_NUM)) {
        objects.resize(TK_MAX_OBJECT_NUM);
    }
    return objects;
}

class HogPeopleDetector : public Detector {
public:
    HogPeopleDetector(int label, double minScore) : mLabel(label), mMinScore(minScore)
    {
        mHog.setSVMDetector(cv::HOGDescriptor::getDefaultPeopleDetector());
    }
    std::vector<TKObject> Detect(const cv::Mat &bgr) override
    {
        std::vector<cv::Rect> rects;
        std::vector<double> weights;
        // The hit threshold of 0.0 drops windows with negative margins, so scores here start at
        // about 0.5 and a lower minimum score filters nothing more. The window moves in steps of 8
        // pixels and grows by 5 percent per level.
        mHog.detectMultiScale(bgr, rects, weights, 0.0, cv::Size(8, 8), cv::Size(), 1.05, 2.0);
        return Best(rects, weights, bgr.size(), mLabel, mMinScore);
    }

private:
    cv::HOGDescriptor mHog;
    int mLabel;
    double mMinScore;
};

class HaarDetector : public Detector {
public:
    HaarDetector(const std::string &path, int label, double minScore) : mLabel(label), mMinScore(minScore)
    {
        // OpenCV reports a bad cascade by returning false, and an unloaded classifier must not
        // reach Detect.
        if (!mCascade.load(path)) {
            throw Error(path + ": not a Haar cascade OpenCV can load");
        }
    }
    std::vector<TKObject> Detect(const cv::Mat &bgr) override
    {
        cv::Mat gray;
        cv::cvtColor(bgr, gray, cv::COLOR_BGR2GRAY);
        // Spreads the grey levels, so that dim or flat frames give the cascade more contrast to
        // work with.
        cv::equalizeHist(gray, gray);
        std::vector<cv::Rect> rects;
        std::vector<int> levels;
        std::vector<double> weights;
        // The final true asks for the reject levels and weights; without it there would be no
        // margins to score by. The levels are required by this overload but not used.
        mCascade.detectMultiScale(gray, rects, levels, weights, 1.1, 3, 0, cv::Size(), cv::Size(), true);
        return Best(rects, weights, bgr.size(), mLabel, mMinScore);
    }

private:
    cv::CascadeClassifier mCascade;
    int mLabel;
    double mMinScore;
};

// "haar:frontalface_default" names a cascade of Debian's opencv-data;
// anything with a slash or ending in .xml is a file.
std::string CascadePath(const std::string &name)
{
    if (name.find('/') != std::string::npos || fs::path(name).extension() == ".xml") {
        return name;
    }
    // The prefix is added only when absent: "frontalface_default" and
    // "haarcascade_frontalface_default" both lead to haarcascade_frontalface_default.xml in the
    // cascade folder.
    std::string file = name.rfind("haarcascade_", 0) == 0 ? name : "haarcascade_" + name;
    return (fs::path(kCascadeDir) / (file + ".xml")).string();
}

} // namespace

std::string DetectorOptions::Describe() const
{
    if (!Enabled()) {
        return "none";
    }
    char text[160];
    // Reads like "hog every 5 frames, label 1, score >= 0.50"; a very long cascade path is cut at
    // the buffer's end.
    std::snprintf(text, sizeof(text), "%s every %d frame%s, label %d, score >= %.2f", kind.c_str(), every,
                  every == 1 ? "" : "s", label, minScore);
    return text;
}

std::unique_ptr<Detector> MakeDetector(const DetectorOptions &options)
{
    if (options.kind == "hog") {
        return std::make_unique<HogPeopleDetector>(options.label, options.minScore);
    }
    // The size test sends a bare "haar:" with no name to the usage error below.
    if (options.kind.rfind("haar:", 0) == 0 && options.kind.size() > 5) {
        std::string path = CascadePath(options.kind.substr(5));
        std::error_code ec;
        // The error_code form returns false instead of throwing, so a path that cannot be examined
        // also ends in this message.
        if (!fs::is_regular_file(path, ec)) {
            throw Error(path + ": no such cascade file" +
                        (path.rfind(kCascadeDir, 0) == 0 ? " (Debian's opencv-data installs them)" : ""));
        }
        return std::make_unique<HaarDetector>(path, options.label, options.minScore);
    }
    throw UsageError("--detector expects hog, haar:NAME or haar:FILE.xml, got '" + options.kind + "'");
}

// With detection disabled the pointer stays null, and Apply then leaves the host's inputs
// untouched.
DetectorRun::DetectorRun(const DetectorOptions &options) : mOptions(options)
{
    if (options.Enabled()) {
        mDetector = MakeDetector(options);
    }
}

// Returns true only when the detector ran on this frame. With every = 5 it runs at index 0, 5, 10
// and so on; every must not be 0, as it is the divisor.
bool DetectorRun::Apply(int index, const cv::Mat &bgr, HostInputs &inputs)
{
    if (mDetector == nullptr) {
        return false;
    }
    inputs.objectNum.reset();
    if (index % mOptions.every != 0) {
        // Between runs the old objects are removed and marked invalid, so that they are not handed
        // over again as if found in this frame.
        inputs.objects.clear();
        inputs.odInfoValid = 0;
        return false;
    }
    // Only the detection itself is timed, which keeps the total comparable with the number of
    // runs.
    auto start = std::chrono::steady_clock::now();
    inputs.objects = mDetector->Detect(bgr);
    mTotalMs += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    // Set even if the list is empty: the detector looked and found nothing, which differs from not
    // having looked.
    inputs.odInfoValid = 1;
    ++mRuns;
    mDetections += static_cast<int>(inputs.objects.size());
    return true;
}

// The scale takes object coordinates to those of the frame drawn on; 0.5 suits a picture at half
// size.
void DrawDetections(cv::Mat &frame, const std::vector<TKObject> &objects, double scale, const cv::Scalar &colour)
{
    for (const TKObject &o : objects) {
        cv::Rect r(static_cast<int>(std::lround(o.rect.x * scale)), static_cast<int>(std::lround(o.rect.y * scale)),
                   static_cast<int>(std::lround(o.rect.width * scale)),
                   static_cast<int>(std::lround(o.rect.height * scale)));
        // Dashed, so the detector's box reads apart from the tracker's solid
        // one; thicker on large frames so it survives the summary's reduction.
        const int dash = std::max(3, static_cast<int>(6 * scale * std::max(1, frame.cols / 640)));
        // Integer division steps the size up with the width: at 1280 wide and scale 1, lines are 2
        // thick and dashes 12 long.
        const int thickness = std::max(1, frame.cols / 500);
        const cv::Point corners[4] = {r.tl(), {r.x + r.width, r.y}, r.br(), {r.x, r.y + r.height}};
        for (int side = 0; side < 4; ++side) {
            const cv::Point a = corners[side];
            const cv::Point b = corners[(side + 1) % 4];
            const double length = std::hypot(b.x - a.x, b.y - a.y);
            // Each turn draws one dash and skips a gap of the same length, so dashes of 12 cover 0
            // to 12, then 24 to 36. A side of length 0 never enters the loop, which also avoids
            // dividing by it.
            for (double t = 0; t < length; t += 2 * dash) {
                // Shortens the last dash so that it ends at the corner.
                const double t1 = std::min(length, t + dash);
                cv::line(frame, a + (b - a) * (t / length), a + (b - a) * (t1 / length), colour, thickness,
                         cv::LINE_AA);
            }
        }
        char text[48];
        std::snprintf(text, sizeof(text), "L%d %.2f", o.label, o.score);
        cv::putText(frame, text, cv::Point(r.x + 2, r.y + r.height - 4), cv::FONT_HERSHEY_SIMPLEX,
                    std::max(0.3, 0.4 * scale * thickness), colour, thickness, cv::LINE_AA);
    }
}

} // namespace votrack
