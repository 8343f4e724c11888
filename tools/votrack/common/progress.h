// A one-line progress bar on stderr for long inputs. It draws only when
// stderr is a terminal (logs and pipes stay clean) and at most ten times a
// second.
#ifndef VOTRACK_PROGRESS_H
#define VOTRACK_PROGRESS_H

#include <chrono>
#include <string>

namespace votrack {

class Progress {
public:
    // total 0: unknown length, only the count is shown.
    Progress(const std::string &label, int total, bool enabled);
    ~Progress();

    void Update(int done);
    // Ends the line (if one was drawn).
    void Finish();

    static bool StderrIsTerminal();

private:
    void Draw(int done);

    std::string mLabel;
    int mTotal;
    bool mEnabled;
    bool mDrawn = false;
    std::chrono::steady_clock::time_point mStart;
    std::chrono::steady_clock::time_point mLastDraw;
};

} // namespace votrack

#endif // VOTRACK_PROGRESS_H
