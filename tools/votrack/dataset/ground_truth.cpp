/*
 * Splits box lines into fields and numbers, and reads whole text files for the layout readers.
 */
#include "dataset/ground_truth.h"

#include "common/error.h"
#include "common/text_parse.h"

#include <fstream>
#include <sstream>

namespace votrack {

std::vector<std::string> SplitBoxFields(const std::string &line)
{
    std::vector<std::string> fields;
    // A single comma makes commas the separators for the whole line. Empty fields then count:
    // "1,,2,3,4" has five fields and is refused as a box, while runs of blanks separate just once.
    if (line.find(',') != std::string::npos) {
        for (const std::string &field : Split(line, ',')) {
            fields.push_back(Trim(field));
        }
        return fields;
    }
    std::istringstream words(line);
    std::string word;
    while (words >> word) {
        fields.push_back(word);
    }
    return fields;
}

bool ParseBoxFields(const std::string &line, double (&values)[4])
{
    const std::vector<std::string> fields = SplitBoxFields(line);
    bool ok = fields.size() == 4;
    for (size_t i = 0; ok && i < 4; ++i) {
        // Stops at the first bad field, so on false the earlier entries of `values` may already be
        // overwritten.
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
    // An empty file sets the fail bit of `text`, not of `file`, and so gives an empty string
    // without an error.
    text << file.rdbuf();
    if (file.bad()) {
        throw Error(path + ": cannot read the " + what);
    }
    return text.str();
}

} // namespace votrack
