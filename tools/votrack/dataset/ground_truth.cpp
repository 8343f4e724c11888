#include "dataset/ground_truth.h"

#include "common/error.h"
#include "common/text_parse.h"

#include <fstream>
#include <sstream>

namespace votrack {

bool ParseBoxFields(const std::string &line, double (&values)[4])
{
    // A line with commas is split at them (blanks around a field are allowed);
    // otherwise at runs of tabs and blanks.
    std::vector<std::string> fields;
    if (line.find(',') != std::string::npos) {
        for (const std::string &field : Split(line, ',')) {
            fields.push_back(Trim(field));
        }
    } else {
        std::istringstream words(line);
        std::string word;
        while (words >> word) {
            fields.push_back(word);
        }
    }
    bool ok = fields.size() == 4;
    for (size_t i = 0; ok && i < 4; ++i) {
        ok = ParseDouble(fields[i], values[i]);
    }
    return ok;
}

std::string ReadTextFile(const std::string &path, const std::string &what)
{
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        throw Error(path + ": cannot open the " + what);
    }
    std::ostringstream text;
    text << file.rdbuf();
    if (file.bad()) {
        throw Error(path + ": cannot read the " + what);
    }
    return text.str();
}

std::vector<Box> ParseGroundTruth(const std::string &text, const std::string &sourceName)
{
    std::vector<Box> boxes;
    std::istringstream lines(text);
    std::string line;
    int lineNo = 0;
    int blankRun = 0; // blank lines are only allowed at the end
    while (std::getline(lines, line)) {
        ++lineNo;
        std::string trimmed = Trim(line);
        if (trimmed.empty()) {
            ++blankRun;
            continue;
        }
        if (blankRun > 0) {
            throw Error(sourceName + ":" + std::to_string(lineNo - 1) + ": blank line between boxes");
        }
        double v[4];
        if (!ParseBoxFields(trimmed, v)) {
            throw Error(sourceName + ":" + std::to_string(lineNo) + ": expected four numbers x,y,w,h, got '" + trimmed +
                        "'");
        }
        if (v[2] <= 0 || v[3] <= 0) {
            throw Error(sourceName + ":" + std::to_string(lineNo) + ": width and height must be positive, got '" +
                        trimmed + "'");
        }
        boxes.push_back(Box{v[0] - 1.0, v[1] - 1.0, v[2], v[3]});
    }
    if (boxes.empty()) {
        throw Error(sourceName + ": no boxes");
    }
    return boxes;
}

std::vector<Box> LoadGroundTruth(const std::string &path)
{
    return ParseGroundTruth(ReadTextFile(path, "ground truth"), path);
}

} // namespace votrack
