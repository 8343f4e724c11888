/*
 * Builds the XML text of a control file and writes it to, or removes it from, a fixed file name
 * inside a folder the caller picks. Item names and values go in unescaped, so callers pass text
 * that is already valid in a quoted attribute.
 */
#include "support/control_file.h"

#include <filesystem>
#include <fstream>

namespace {
constexpr const char *kFileName = "VoTrackingConfig.xml";
}

std::string ControlFileText(const ControlItems &items)
{
    std::string text = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<VoTrackingConfig>\n  <AlgoControl>\n";
    for (const auto &item : items) {
        text += "    <item name=\"" + item.first + "\" value=\"" + item.second + "\"/>\n";
    }
    text += "  </AlgoControl>\n</VoTrackingConfig>\n";
    return text;
}

void WriteControlFile(const std::string &dir, const std::string &text)
{
    std::filesystem::create_directories(dir);
    std::ofstream file(dir + "/" + kFileName, std::ios::binary | std::ios::trunc);
    file << text;
}

void RemoveControlFile(const std::string &dir)
{
    // Passing an error_code selects the overload that reports failure instead of throwing, so
    // cleanup can never abort a test.
    std::error_code ignored;
    std::filesystem::remove(dir + "/" + kFileName, ignored);
}
