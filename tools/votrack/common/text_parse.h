// Strict number parsing for command-line values and text files: the whole
// field must be a number, so "12abc" or "" is refused rather than read as 12 or 0.
#ifndef VOTRACK_TEXT_PARSE_H
#define VOTRACK_TEXT_PARSE_H

#include <string>
#include <vector>

namespace votrack {

bool ParseInt(const std::string &text, int &value);
bool ParseDouble(const std::string &text, double &value); // finite values only

// Splits "a,b,c" at the given separator; empty fields are kept.
std::vector<std::string> Split(const std::string &text, char separator);

std::string Trim(const std::string &text);

} // namespace votrack

#endif // VOTRACK_TEXT_PARSE_H
