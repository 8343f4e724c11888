/*
 * Reads the attribute codes of sequences and inverts them into groups. LoadAttributes passes the
 * file's text to ParseAttributes, and GroupByAttribute takes one such code list per sequence and
 * collects the positions under each code.
 */
#include "dataset/attributes.h"

#include "common/error.h"
#include "common/text_parse.h"
#include "dataset/ground_truth.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

namespace fs = std::filesystem;

namespace votrack {

std::vector<std::string> ParseAttributes(const std::string &text, const std::string &source)
{
    std::string joined = text;
    // Line ends become separators, so codes may stand on several lines: "SV,OCC\r\nFM" turns into
    // "SV,OCC,,FM", and the empty field is dropped below.
    std::replace(joined.begin(), joined.end(), '\n', ',');
    std::replace(joined.begin(), joined.end(), '\r', ',');
    std::vector<std::string> codes;
    for (const std::string &field : Split(joined, ',')) {
        const std::string code = Trim(field);
        if (code.empty() || std::find(codes.begin(), codes.end(), code) != codes.end()) {
            continue;
        }
        // The characters are taken as unsigned char because isalnum is undefined for negative
        // values.
        const bool plain = std::all_of(code.begin(), code.end(),
                                       [](unsigned char c) { return std::isalnum(c) != 0 || c == '-' || c == '_'; });
        if (!plain) {
            throw Error(source + ": attribute '" + code + "' is not a plain code (letters, digits, - and _)");
        }
        codes.push_back(code);
    }
    return codes;
}

std::vector<std::string> LoadAttributes(const std::string &sequenceDir)
{
    const fs::path path = fs::path(sequenceDir) / "attributes.txt";
    std::error_code ec;
    if (!fs::is_regular_file(path, ec)) {
        return {};
    }
    return ParseAttributes(ReadTextFile(path.string(), "attributes"), path.string());
}

std::map<std::string, std::vector<size_t>> GroupByAttribute(const std::vector<std::vector<std::string>> &perSequence)
{
    std::map<std::string, std::vector<size_t>> groups;
    for (size_t i = 0; i < perSequence.size(); ++i) {
        for (const std::string &code : perSequence[i]) {
            // Rising i keeps the positions ascending; a list without repeats, as ParseAttributes
            // returns, enters a position once per group.
            groups[code].push_back(i);
        }
    }
    return groups;
}

} // namespace votrack
