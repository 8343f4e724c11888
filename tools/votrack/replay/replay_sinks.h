// Where a replay writes: frames.csv, annotated.avi, library.log and
// summary.png, staged in the output folder until the whole run succeeded.
#ifndef VOTRACK_REPLAY_SINKS_H
#define VOTRACK_REPLAY_SINKS_H

#include "common/staged_folder.h"
#include "host/host_session_log.h"
#include "replay/replay_options.h"
#include "replay/replay_plan.h"

#include <opencv2/core.hpp>
#include <opencv2/videoio.hpp>

#include <fstream>
#include <string>
#include <vector>

namespace votrack {

// The library's lines of a run, by frame, for library.log.
class LibraryLogBook {
public:
    void Add(int frame, const std::vector<LibraryLine> &lines);
    const std::string &Text() const { return mText; }
    int Errors() const { return mErrors; }
    const std::string &FirstError() const { return mFirstError; }

private:
    std::string mText;
    int mErrors = 0;
    std::string mFirstError;
};

class ReplaySinks {
public:
    // Refuses an output folder it cannot use, then opens frames.csv and,
    // unless --no-video, annotated.avi; throws Error.
    ReplaySinks(const ReplayOptions &options, const ReplayPlan &plan, double fps);

    void Row(const std::string &row) { mCsv << row; }
    void VideoFrame(const cv::Mat &frame);
    bool VideoOpen() const { return mVideo.isOpened(); }
    LibraryLogBook &Log() { return mLog; }

    // Closes frames.csv and the video and stages library.log; throws Error.
    void CloseFrames();
    // Stages summary.png; throws Error.
    void WriteSummary(const cv::Mat &summary);
    // Moves every file into place; warns on stderr when the library logged errors.
    void Commit();

    std::string CsvPath() const { return mOutputs.Final(kCsvName); }
    std::string VideoPath() const { return mOutputs.Final(kVideoName); }
    std::string SummaryPath() const { return mOutputs.Final(kSummaryName); }
    std::string LogPath() const { return mOutputs.Final(kLogName); }

private:
    StagedFolder mOutputs;
    std::string mCsvPath;
    std::ofstream mCsv;
    cv::VideoWriter mVideo;
    LibraryLogBook mLog;
};

} // namespace votrack

#endif // VOTRACK_REPLAY_SINKS_H
