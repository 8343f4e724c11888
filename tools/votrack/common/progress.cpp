/*
 * Draws a progress line on stderr that overwrites itself with a carriage return. Update() limits
 * how often it is drawn, and Finish(), also run by the destructor, ends the line.
 */
#include "common/progress.h"

#include <unistd.h>

#include <cstdio>

namespace votrack {

Progress::Progress(const std::string &label, int total, bool enabled)
    : mLabel(label), mTotal(total), mEnabled(enabled), mStart(std::chrono::steady_clock::now()), mLastDraw()
{
}

Progress::~Progress()
{
    Finish();
}

bool Progress::StderrIsTerminal()
{
    return isatty(STDERR_FILENO) != 0;
}

void Progress::Update(int done)
{
    if (!mEnabled) {
        return;
    }
    auto now = std::chrono::steady_clock::now();
    // The first call and the final count are always drawn; others are dropped within 100 ms of the
    // last drawing.
    if (mDrawn && now - mLastDraw < std::chrono::milliseconds(100) && done != mTotal) {
        return;
    }
    mLastDraw = now;
    Draw(done);
}

void Progress::Draw(int done)
{
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - mStart).count();
    double fps = seconds > 0 ? done / seconds : 0.0;
    if (mTotal > 0) {
        const int width = 30;
        // 45 of 90 fills 15 of 30 places. Counts above the total are capped, as the padding length
        // must not go negative.
        int filled = done >= mTotal ? width : static_cast<int>(static_cast<double>(done) / mTotal * width);
        std::string bar(filled, '#');
        bar.append(width - filled, '.');
        std::fprintf(stderr, "\r%s [%s] %d/%d frames, %.1f fps ", mLabel.c_str(), bar.c_str(), done, mTotal, fps);
    } else {
        std::fprintf(stderr, "\r%s %d frames, %.1f fps ", mLabel.c_str(), done, fps);
    }
    std::fflush(stderr);
    mDrawn = true;
}

void Progress::Finish()
{
    // Clearing the flag makes a second call do nothing.
    if (mDrawn) {
        std::fputc('\n', stderr);
        std::fflush(stderr);
        mDrawn = false;
    }
}

} // namespace votrack
