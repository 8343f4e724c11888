// A report of an evaluation: the tables on stdout and in results.txt,
// scores.csv, every plot as PNG, report.html holding all of it with a strip
// of frames per sequence, and with --video a comparison video per sequence.
#ifndef VOTRACK_REPORT_WRITER_H
#define VOTRACK_REPORT_WRITER_H

#include <string>
#include <vector>

namespace votrack {

struct Evaluation;

struct ReportOptions {
    bool video = false;   // videos/<sequence>.avi
    bool progress = true; // a progress bar while the pictures are drawn
    int stripFrames = 6;
    std::vector<std::string> only; // votrack report: these sequences only (all when empty)
};

// Writes into `dir` (which exists); throws Error.
void WriteReport(const Evaluation &evaluation, const std::string &dir, const ReportOptions &options);

// votrack report: the evaluation of `dirs` (shards or runs of one protocol)
// reported into `outDir`, whose files are replaced only when all succeeded.
void WriteReportFolder(const std::vector<std::string> &dirs, const std::string &outDir, const ReportOptions &options);

} // namespace votrack

#endif // VOTRACK_REPORT_WRITER_H
