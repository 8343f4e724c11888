/*
 * Streams rows and video frames into staged files during the run, and gathers the library's lines
 * in memory until CloseFrames stages them as one file. CloseFrames has to come before Commit, so
 * that the CSV is flushed and the video finished when the files are moved into place.
 */
#include "replay/replay_sinks.h"

#include "analysis/result_csv.h"
#include "common/error.h"

#include <opencv2/imgcodecs.hpp>

#include <cstdio>

namespace votrack {
void LibraryLogBook::Add(int frame, const std::vector<LibraryLine> &lines)
{
    // A frame number of 0 or less files the lines under "session". Only the first 'E' message is
    // kept, for the warning in Commit.
    for (const LibraryLine &line : lines) {
        mText += (frame > 0 ? "frame " + std::to_string(frame) : std::string("session")) + " " + line.level + " " +
                 line.message + "\n";
        if (line.level == 'E') {
            if (mErrors == 0) {
                mFirstError = line.message;
            }
            ++mErrors;
        }
    }
}

ReplaySinks::ReplaySinks(const ReplayOptions &options, const ReplayPlan &plan, double fps)
    : mOutputs(options.outDir, ReplayOutputNames(), OtherCommandsOutputNames())
{
    mCsvPath = mOutputs.Stage(kCsvName);
    mCsv.open(mCsvPath, std::ios::binary | std::ios::trunc);
    if (!mCsv) {
        throw Error(mCsvPath + ": cannot write");
    }
    // ReplayStep::Frame passes the same truth test to CsvRow, which keeps header and rows in step.
    mCsv << CsvHeader(!plan.truth.empty());
    if (options.writeVideo) {
        std::string videoPath = mOutputs.Stage(kVideoName);
        mVideo.open(videoPath, cv::CAP_OPENCV_MJPEG, cv::VideoWriter::fourcc('M', 'J', 'P', 'G'), fps, plan.evenSize);
        if (!mVideo.isOpened()) {
            throw Error(videoPath + ": cannot open the video writer");
        }
    }
}

void ReplaySinks::VideoFrame(const cv::Mat &frame)
{
    mVideo.write(frame);
}

void ReplaySinks::CloseFrames()
{
    mCsv.close();
    // A stream's failure sticks, so this also catches a failed write in Row, which checks nothing
    // itself.
    if (!mCsv) {
        throw Error(mCsvPath + ": cannot write");
    }
    mVideo.release();
    mOutputs.WriteFile(kLogName, mLog.Text());
}

void ReplaySinks::WriteSummary(const cv::Mat &summary)
{
    std::vector<uint8_t> png;
    if (!cv::imencode(".png", summary, png)) {
        throw Error(mOutputs.Final(kSummaryName) + ": cannot encode the summary picture");
    }
    mOutputs.WriteFile(kSummaryName, std::string(png.begin(), png.end()));
}

void ReplaySinks::Commit()
{
    mOutputs.Commit();
    if (mLog.Errors() > 0) {
        std::fprintf(stderr, "votrack: warning: the library logged %d error lines (first: %s); see %s\n", mLog.Errors(),
                     mLog.FirstError().c_str(), mOutputs.Final(kLogName).c_str());
    }
}

} // namespace votrack
