/*
 * Turns text into numbers and fields for the other readers. The two parsers trim blanks, demand
 * that the rest is one number, and leave `value` untouched when they return false.
 */
#include "common/text_parse.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>

namespace votrack {

bool ParseInt(const std::string &text, int &value)
{
    std::string t = Trim(text);
    if (t.empty()) {
        return false;
    }
    // strtol reports overflow through errno but does not reset it, so an old error would otherwise
    // be taken for one of this call.
    errno = 0;
    char *end = nullptr;
    long parsed = std::strtol(t.c_str(), &end, 10);
    // Where long is wider than int, 3000000000 parses without an error and is refused by the
    // INT_MAX test.
    if (errno != 0 || *end != '\0' || parsed < INT_MIN || parsed > INT_MAX) {
        return false;
    }
    value = static_cast<int>(parsed);
    return true;
}

bool ParseDouble(const std::string &text, double &value)
{
    std::string t = Trim(text);
    if (t.empty()) {
        return false;
    }
    errno = 0;
    char *end = nullptr;
    double parsed = std::strtod(t.c_str(), &end);
    // strtod also accepts "inf" and "nan", hence the finite test.
    if (errno != 0 || *end != '\0' || !std::isfinite(parsed)) {
        return false;
    }
    value = parsed;
    return true;
}

std::vector<std::string> Split(const std::string &text, char separator)
{
    std::vector<std::string> fields;
    size_t start = 0;
    while (true) {
        size_t pos = text.find(separator, start);
        // The rest after the last separator is always a field: "a," gives "a" and "", and an empty
        // text gives one empty field.
        if (pos == std::string::npos) {
            fields.push_back(text.substr(start));
            return fields;
        }
        fields.push_back(text.substr(start, pos - start));
        start = pos + 1;
    }
}

std::string Trim(const std::string &text)
{
    const char *blanks = " \t\r\n";
    size_t first = text.find_first_not_of(blanks);
    if (first == std::string::npos) {
        return std::string();
    }
    size_t last = text.find_last_not_of(blanks);
    return text.substr(first, last - first + 1);
}

} // namespace votrack
