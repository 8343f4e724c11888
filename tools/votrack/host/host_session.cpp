/*
 * Runs the tracking library through one create, start, process, stop and destroy cycle. The
 * constructor writes the control file and creates the library under one folder lock, because the
 * switches are read only at creation. Process then refills one long-lived input record per frame,
 * makes the call and times it. Capture brackets the library calls, so their log lines gather in
 * mLines until TakeLines empties it. A process-wide flag refuses a second session while one is
 * open.
 */
#include "host/host_session.h"

#include "common/error.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace votrack {
namespace {

// Set only once the library has started, so a constructor that throws leaves it false and another
// session can be tried.
bool g_sessionOpen = false;

// Holds an exclusive lock on a file of the device folder while it lives.
class FolderLock {
public:
    // flock waits here until another process that holds the lock lets go. If the file cannot be
    // opened, mFd stays negative and the destructor has nothing to release.
    explicit FolderLock(const std::string &dir)
    {
        std::string path = (fs::path(dir) / ".votrack.lock").string();
        mFd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        if (mFd >= 0) {
            flock(mFd, LOCK_EX);
        }
    }
    ~FolderLock()
    {
        if (mFd >= 0) {
            flock(mFd, LOCK_UN);
            close(mFd);
        }
    }
    // A copy would close the same descriptor twice.
    FolderLock(const FolderLock &) = delete;
    FolderLock &operator=(const FolderLock &) = delete;

private:
    int mFd = -1;
};

} // namespace

void WriteControlFile(const std::string &deviceDir, const Switches &switches)
{
    std::error_code ec;
    fs::create_directories(deviceDir, ec);
    if (ec || !fs::is_directory(deviceDir)) {
        throw Error(deviceDir + ": cannot create the library's device folder");
    }
    std::string finalPath = (fs::path(deviceDir) / kControlFileName).string();
    // The temporary file sits in the same folder, so the rename stays within one file system and a
    // reader finds either the old file or the complete new one. The process id keeps two runs from
    // sharing a temporary name.
    std::string tempPath = finalPath + ".partial-" + std::to_string(getpid());
    {
        std::ofstream file(tempPath, std::ios::binary | std::ios::trunc);
        file << switches.ControlFileText();
        // Closing before the test flushes the buffer, so a full disk shows up in the stream state.
        file.close();
        if (!file) {
            fs::remove(tempPath, ec);
            throw Error(tempPath + ": cannot write the control file");
        }
    }
    fs::rename(tempPath, finalPath, ec);
    if (ec) {
        fs::remove(tempPath, ec);
        throw Error(finalPath + ": cannot write the control file");
    }
}

HostSession::HostSession(const std::string &deviceDir, const Switches &switches, int frameRate, bool captureLog)
{
    if (g_sessionOpen) {
        throw Error("internal: a second library session in one process");
    }
    if (captureLog) {
        mCapture = std::make_unique<LogCapture>();
    }
    {
        std::error_code ec;
        // The folder must exist before the lock file can be opened in it. The error code is left
        // unread because WriteControlFile repeats the step and throws.
        fs::create_directories(deviceDir, ec);
        FolderLock lock(deviceDir);
        WriteControlFile(deviceDir, switches);
        // The library reads the control file here, once.
        Capture(true);
        int created = CreateVoTrackingAlgo();
        Capture(false);
        if (created != 0) {
            // The destructor does not run for a constructor that throws, so the library is
            // destroyed by hand here and after a failed start.
            DestroyVoTrackingAlgo();
            throw Error("the library could not be created (CreateVoTrackingAlgo returned -1)");
        }
    }
    Capture(true);
    int started = StartVoTrackingAlgo();
    Capture(false);
    if (started != 0) {
        DestroyVoTrackingAlgo();
        throw Error("the library could not be started (StartVoTrackingAlgo returned -1)");
    }
    g_sessionOpen = true;
    mIn.frameRate = frameRate;
}

HostSession::~HostSession()
{
    Capture(true);
    StopVoTrackingAlgo();
    DestroyVoTrackingAlgo();
    Capture(false);
    g_sessionOpen = false;
}

void HostSession::Capture(bool on)
{
    if (!mCapture) {
        return;
    }
    if (on) {
        mCapture->Begin();
        return;
    }
    // End hands over one call's lines; appending keeps those of several calls in order until
    // TakeLines.
    std::vector<LibraryLine> lines = mCapture->End();
    mLines.insert(mLines.end(), lines.begin(), lines.end());
}

std::vector<LibraryLine> HostSession::TakeLines()
{
    std::vector<LibraryLine> lines;
    lines.swap(mLines);
    return lines;
}

int HostSession::Process(std::vector<uint8_t> &nv21, int width, int height, const HostInputs &inputs, TKParamOut &out,
                         CallTime &time)
{
    mIn.width = width;
    mIn.height = height;
    mIn.imageData = nv21.data();
    mIn.touchId = inputs.touchId;
    mIn.touchRect = inputs.touchRect;
    mIn.touchTrackingOn = inputs.touchTrackingOn;
    mIn.zoomRatio = inputs.zoomRatio;
    mIn.szRoiConfidence = inputs.szRoiConfidence;
    mIn.motionRect = inputs.motionRect;
    // mIn outlives the call, so without this a frame with one object after a frame with three
    // would still carry two old entries.
    std::fill(std::begin(mIn.objects), std::end(mIn.objects), TKObject{});
    size_t count = std::min(inputs.objects.size(), static_cast<size_t>(TK_MAX_OBJECT_NUM));
    std::copy(inputs.objects.begin(), inputs.objects.begin() + count, std::begin(mIn.objects));
    // A scenario may state its own count, which need not match the number of entries copied.
    mIn.objectNum = inputs.objectNum ? *inputs.objectNum : static_cast<int>(count);
    mIn.odInfoValid = static_cast<uint8_t>(inputs.odInfoValid);
    WriteDetectionInputs(inputs.detection, nv21.data(), width, height, mIn);

    out = TKParamOut{};
    // With an accelerator (replay --aiv) every frame offers it, whatever else the scenario says.
    if (mIn.aivContext) {
        mIn.useAiv = 1;
    }
    Capture(true);
    // The timer starts after the redirection and is read before Capture(false), so log handling
    // and parsing do not count towards the library's time.
    const CallTimer timer;
    int ret = ProcessVoTrackingAlgo(&mIn, &out);
    time = timer.Elapsed();
    Capture(false);
    return ret;
}

void HostSession::UseAccelerator(const std::shared_ptr<TKAivContext> &context,
                                 const TKAivBuffer (&buffers)[TK_AIV_BUFFER_NUM])
{
    mIn.aivContext = context;
    std::copy(std::begin(buffers), std::end(buffers), std::begin(mIn.aivBuffers));
}

} // namespace votrack
