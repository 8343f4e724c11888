// The library's log as a host sees it. The library writes its lines to the
// process's standard error (the stand-in of the device's system log); while
// a capture is on, the lines of each library call are collected instead, so
// the host can tell what the library said about each frame and the console
// holds only the tool's own output.
#ifndef VOTRACK_HOST_SESSION_LOG_H
#define VOTRACK_HOST_SESSION_LOG_H

#include <string>
#include <vector>

namespace votrack {

struct LibraryLine {
    char level; // 'D', 'I', 'W' or 'E'
    std::string message;
};

// Splits the text the library wrote into lines; text that does not carry the
// library's label is kept as an Error line, so nothing it printed is lost.
std::vector<LibraryLine> ParseLibraryLines(const std::string &text);

// Redirects file descriptor 2 into an anonymous file between Begin and End.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture &) = delete;
    LogCapture &operator=(const LogCapture &) = delete;

    void Begin();
    // Restores standard error and returns what was written since Begin.
    std::vector<LibraryLine> End();

private:
    int mFile = -1;
    int mSaved = -1;
};

// The reason a rule of the library gave for ending a mode or refusing a box,
// from the lines of one frame: "rule: values", empty when there is none.
std::string StopReason(const std::vector<LibraryLine> &lines);

// "late-confidence: conf=..." as "late-confidence rule: conf=...", for a sentence.
std::string RuleText(const std::string &reason);

// The limit a rule compared the confidence with ("conf=X <= T" or "< T" in
// its reason); false when the rule compared something else.
bool ConfidenceLimit(const std::string &reason, double &limit);

// Makes sure the library, which reads its log threshold once when it is
// loaded, writes its Info lines: when the environment asks for less, sets
// VOTRACKING_LOG_LEVEL=I and runs the program again. Returns only when the
// threshold is already low enough, or when the new start failed.
void EnsureLibraryInfoLines(char **argv);

// Whether EnsureLibraryInfoLines raised the level (not the user): the tool's
// own copy of the trackers, which `votrack alone` drives and which reads the
// same variable, then keeps the default threshold, so their Info lines do
// not flood the console.
bool LibraryInfoLinesRaised();

} // namespace votrack

#endif // VOTRACK_HOST_SESSION_LOG_H
