/*
 * Parses box files and per-frame value files into vectors indexed by frame. ParseSequenceTruth
 * turns each line of boxes into one entry in `boxes` and one in `absent`, shifting positions to a
 * zero origin and keeping the file's origin for messages. The flag and label parsers share a
 * tokenizer that ignores how values are spread over lines but reports the line of a bad one.
 * Layouts with separate absence files can merge their flags afterwards through MarkAbsent.
 */
#include "dataset/sequence_truth.h"

#include "common/error.h"
#include "common/text_parse.h"
#include "dataset/ground_truth.h"

#include <algorithm>
#include <cctype>
#include <sstream>

namespace votrack {
namespace {

// Taken by value because the copy is lowercased in place; the unsigned char parameter matters
// since tolower is undefined for negative values.
bool IsNan(std::string field)
{
    std::transform(field.begin(), field.end(), field.begin(), [](unsigned char c) { return std::tolower(c); });
    return field == "nan" || field == "-nan" || field == "+nan";
}

std::string At(const std::string &source, int line)
{
    return source + ":" + std::to_string(line) + ": ";
}

// The axis-aligned box around the polygon's corners.
Box BoundingBox(const std::vector<double> &v)
{
    // Needs at least one x,y pair. Corners 10,10 30,12 28,40 8,38 give left 8, right 30, top 10,
    // bottom 40, hence the box 8,10,22,30.
    double left = v[0], right = v[0], top = v[1], bottom = v[1];
    for (size_t i = 0; i + 1 < v.size(); i += 2) {
        left = std::min(left, v[i]);
        right = std::max(right, v[i]);
        top = std::min(top, v[i + 1]);
        bottom = std::max(bottom, v[i + 1]);
    }
    return Box{left, top, right - left, bottom - top};
}

// Every value of the text as (line, token), at commas, blanks and line breaks.
template <typename Fn> void ForEachToken(const std::string &text, Fn fn)
{
    std::istringstream lines(text);
    std::string line;
    int lineNo = 0;
    while (std::getline(lines, line)) {
        ++lineNo;
        // Once commas are blanks, runs of separators collapse: "0,,1" yields two tokens and no
        // empty one.
        std::replace(line.begin(), line.end(), ',', ' ');
        std::istringstream words(line);
        std::string word;
        while (words >> word) {
            fn(lineNo, word);
        }
    }
}

} // namespace

int SequenceTruth::AbsentFrames() const
{
    return static_cast<int>(std::count(absent.begin(), absent.end(), true));
}

// Flags only add absence: a false one leaves a frame already marked by its NaN or zero line as it
// is.
void SequenceTruth::MarkAbsent(const std::vector<bool> &flags)
{
    for (size_t i = 0; i < flags.size() && i < absent.size(); ++i) {
        if (flags[i]) {
            absent[i] = true;
            // The box is cleared along with the mark to keep the rule that an absent frame's box
            // is all zero.
            boxes[i] = Box{};
        }
    }
}

SequenceTruth ParseSequenceTruth(const std::string &text, const std::string &source, const TruthFormat &format)
{
    SequenceTruth truth;
    truth.source = source;
    truth.origin = format.origin;
    std::istringstream lines(text);
    std::string line;
    int lineNo = 0;
    // Blank lines are only counted here and judged when another box line follows, which is how
    // trailing ones pass.
    int blankRun = 0;
    const char *expected =
        format.polygons ? "expected four numbers x,y,w,h or eight x1,y1,...,x4,y4" : "expected four numbers x,y,w,h";
    while (std::getline(lines, line)) {
        ++lineNo;
        const std::string trimmed = Trim(line);
        if (trimmed.empty()) {
            ++blankRun;
            continue;
        }
        if (blankRun > 0) {
            throw Error(At(source, lineNo - 1) + "blank line between boxes");
        }
        const std::vector<std::string> fields = SplitBoxFields(trimmed);
        const bool sized = fields.size() == 4 || (format.polygons && fields.size() == 8);
        if (!sized) {
            throw Error(At(source, lineNo) + expected + ", got '" + trimmed + "'");
        }
        const size_t nans = static_cast<size_t>(std::count_if(fields.begin(), fields.end(), IsNan));
        // Only a line made up wholly of NaN counts as absent; a single NaN field does not make it
        // so.
        if (nans == fields.size()) {
            truth.boxes.push_back(Box{});
            truth.absent.push_back(true);
            continue;
        }
        std::vector<double> v(fields.size());
        for (size_t i = 0; i < fields.size(); ++i) {
            if (!ParseDouble(fields[i], v[i])) {
                throw Error(At(source, lineNo) + expected + ", got '" + trimmed + "'");
            }
        }
        // Must come before the size check, which would refuse the zero width and height, and
        // before the origin is taken off, which would turn the zeros into -1.
        if (std::all_of(v.begin(), v.end(), [](double x) { return x == 0.0; })) {
            truth.boxes.push_back(Box{});
            truth.absent.push_back(true);
            continue;
        }
        Box box = fields.size() == 8 ? BoundingBox(v) : Box{v[0], v[1], v[2], v[3]};
        // Also catches polygons whose corners share one x or one y, as their bounding box has no
        // area.
        if (box.width <= 0 || box.height <= 0) {
            throw Error(At(source, lineNo) + "width and height must be positive, got '" + trimmed + "'");
        }
        // Only the position depends on the origin: with origin 1, 11,21,30,40 is stored as
        // 10,20,30,40.
        box.x -= format.origin;
        box.y -= format.origin;
        truth.boxes.push_back(box);
        truth.absent.push_back(false);
    }
    if (truth.boxes.empty()) {
        throw Error(source + ": no boxes");
    }
    return truth;
}

SequenceTruth ReadSequenceTruthFile(const std::string &path, const TruthFormat &format)
{
    return ParseSequenceTruth(ReadTextFile(path, "ground truth"), path, format);
}

// Text without any value gives an empty vector, not an error; checking the count against the boxes
// is left to the caller.
std::vector<bool> ParseFrameFlags(const std::string &text, const std::string &source)
{
    std::vector<bool> flags;
    ForEachToken(text, [&](int line, const std::string &word) {
        if (word != "0" && word != "1") {
            throw Error(At(source, line) + "expected 0 or 1 per frame, got '" + word + "'");
        }
        flags.push_back(word == "1");
    });
    return flags;
}

std::vector<int> ParseFrameLabels(const std::string &text, const std::string &source, int low, int high)
{
    std::vector<int> labels;
    ForEachToken(text, [&](int line, const std::string &word) {
        int value = 0;
        // Both bounds are inclusive, and they are tested only once the token has parsed as an
        // integer.
        if (!ParseInt(word, value) || value < low || value > high) {
            throw Error(At(source, line) + "expected a whole number " + std::to_string(low) + ".." +
                        std::to_string(high) + " per frame, got '" + word + "'");
        }
        labels.push_back(value);
    });
    return labels;
}

} // namespace votrack
