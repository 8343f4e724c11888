/*
 * Collects what the library prints to standard error during a call and draws the reason for a stop
 * from it. Begin points descriptor 2 at an in-memory file; End points it back, reads the file,
 * empties it and parses the text into lines. StopReason condenses one frame's lines into a short
 * reason, which RuleText and ConfidenceLimit take apart again. Separately, the program can restart
 * itself with a lower log threshold, passing a mark to the new start through the environment.
 */
#include "host/host_session_log.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>

namespace votrack {
namespace {

constexpr const char *kTag = "/VoTracking(";
// Set for the new start when votrack raised the library's log level itself.
constexpr const char *kRaisedLevel = "VOTRACK_RAISED_LOG_LEVEL";

// "conf=0.120000 <= 0.150000" -> 0.15
bool LimitAfter(const std::string &text, const std::string &op, double &limit)
{
    size_t conf = text.find("conf=");
    if (conf == std::string::npos) {
        return false;
    }
    size_t at = text.find(op, conf);
    if (at == std::string::npos) {
        return false;
    }
    const char *start = text.c_str() + at + op.size();
    char *end = nullptr;
    // strtod skips leading spaces and stops at the first character that is not part of a number.
    // The limit is meaningful only when the result is true, as a failed parse still overwrites it.
    limit = std::strtod(start, &end);
    return end != start;
}

} // namespace

std::vector<LibraryLine> ParseLibraryLines(const std::string &text)
{
    std::vector<LibraryLine> lines;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty()) {
            continue;
        }
        size_t tag = line.find(kTag);
        size_t colon = tag == std::string::npos ? std::string::npos : line.find("): ", tag);
        if (tag == 1 && colon != std::string::npos) {
            lines.push_back(LibraryLine{line[0], line.substr(colon + 3)});
        } else {
            lines.push_back(LibraryLine{'E', line});
        }
    }
    return lines;
}

LogCapture::LogCapture()
{
    // If either descriptor cannot be made, Begin and End do nothing and the library's lines stay
    // on standard error.
    mFile = memfd_create("votrack-library-log", MFD_CLOEXEC);
    mSaved = dup(STDERR_FILENO);
}

LogCapture::~LogCapture()
{
    if (mFile >= 0) {
        close(mFile);
    }
    if (mSaved >= 0) {
        close(mSaved);
    }
}

void LogCapture::Begin()
{
    if (mFile < 0 || mSaved < 0) {
        return;
    }
    // Flushing before each switch sends buffered text to the place that was current when it was
    // written.
    std::fflush(stderr);
    dup2(mFile, STDERR_FILENO);
}

std::vector<LibraryLine> LogCapture::End()
{
    if (mFile < 0 || mSaved < 0) {
        return {};
    }
    std::fflush(stderr);
    dup2(mSaved, STDERR_FILENO);
    // dup2 made both descriptors share one file offset, so the current position equals the number
    // of bytes written.
    off_t size = lseek(mFile, 0, SEEK_CUR);
    std::string text(size > 0 ? static_cast<size_t>(size) : 0U, '\0');
    if (size > 0 && pread(mFile, text.data(), text.size(), 0) != size) {
        text.clear();
    }
    // Both steps are needed: after truncation alone, the next write would start at the old offset
    // and leave a gap of zero bytes.
    if (ftruncate(mFile, 0) != 0 || lseek(mFile, 0, SEEK_SET) != 0) {
        // The next frame's lines then follow this one's; nothing is lost.
    }
    return ParseLibraryLines(text);
}

std::string StopReason(const std::vector<LibraryLine> &lines)
{
    // The lines that name their rule; other lines that end a mode only where
    // no rule was named (a rule's line and its state's warning tell one story).
    std::string named, other;
    for (const LibraryLine &line : lines) {
        const std::string &m = line.message;
        // "tracking ends by the late-confidence rule: conf=0.12 <= 0.15" becomes "late-confidence:
        // conf=0.12 <= 0.15". Several reasons are joined with " | ".
        size_t ends = m.find(" ends by the ");
        size_t rule = ends == std::string::npos ? std::string::npos : m.find(" rule: ", ends);
        if (rule != std::string::npos) {
            size_t name = ends + std::strlen(" ends by the ");
            named += (named.empty() ? "" : " | ") + m.substr(name, rule - name) + ": " +
                     m.substr(rule + std::strlen(" rule: "));
        } else if (m.find(" refused") != std::string::npos && m.find("refused frames") == std::string::npos) {
            other += (other.empty() ? "" : " | ") + ("refused: " + m);
        } else if (m.find("tracker exit") != std::string::npos) {
            other += (other.empty() ? "" : " | ") + ("stream change: " + m);
        }
    }
    return named.empty() ? other : named;
}

std::string RuleText(const std::string &reason)
{
    const size_t colon = reason.find(':');
    return colon == std::string::npos ? reason : reason.substr(0, colon) + " rule" + reason.substr(colon);
}

bool ConfidenceLimit(const std::string &reason, double &limit)
{
    return LimitAfter(reason, "<= ", limit) || LimitAfter(reason, "< ", limit);
}

void EnsureLibraryInfoLines(char **argv)
{
    const char *level = std::getenv("VOTRACKING_LOG_LEVEL");
    if (level != nullptr && (level[0] == 'I' || level[0] == 'D')) {
        return;
    }
    setenv("VOTRACKING_LOG_LEVEL", "I", 1);
    setenv(kRaisedLevel, "1", 1);
    execv("/proc/self/exe", argv);
}

bool LibraryInfoLinesRaised()
{
    const char *raised = std::getenv(kRaisedLevel);
    return raised != nullptr && raised[0] == '1';
}

} // namespace votrack
