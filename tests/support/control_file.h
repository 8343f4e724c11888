// Writes control files for the library into a folder of the test's own.
#ifndef TESTS_SUPPORT_CONTROL_FILE_H
#define TESTS_SUPPORT_CONTROL_FILE_H

#include <string>
#include <utility>
#include <vector>

using ControlItems = std::vector<std::pair<std::string, std::string>>;

// The control file text with the given items in order.
std::string ControlFileText(const ControlItems &items);

// Writes text as the control file into dir (created if needed).
void WriteControlFile(const std::string &dir, const std::string &text);
void RemoveControlFile(const std::string &dir);

#endif // TESTS_SUPPORT_CONTROL_FILE_H
