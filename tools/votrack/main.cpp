// votrack: drives libVoTracking.so through its six exported functions, as a
// camera host does, to replay videos with a touch scenario and to evaluate
// the tracker against OpenCV's on benchmark sequences. Each command lives in
// cli/; this only dispatches and reports errors.
#include "cli/commands.h"
#include "common/error.h"
#include "common/interrupt.h"

#include <opencv2/core/utils/logger.hpp>

#include <cstdio>
#include <cstdlib>
#include <string>

using namespace votrack;

namespace {

std::string OneLine(std::string text)
{
    for (char &c : text) {
        if (c == '\n' || c == '\r') {
            c = ' ';
        }
    }
    while (!text.empty() && text.back() == ' ') {
        text.pop_back();
    }
    return text;
}

} // namespace

int main(int argc, char **argv)
{
    // votrack reports its own errors, one line each; OpenCV's and FFmpeg's
    // warnings about undecodable files would only repeat them.
    cv::utils::logging::setLogLevel(cv::utils::logging::LOG_LEVEL_SILENT);
    setenv("OPENCV_FFMPEG_LOGLEVEL", "-8", 0);

    std::string command = argc > 1 ? argv[1] : "";
    try {
        if (command == "replay") {
            return ReplayCommand(argc, argv);
        }
        if (command == "live") {
            return LiveCommand(argc, argv);
        }
        if (command == "eval") {
            return EvalCommand(argc, argv, false);
        }
        if (command == "alone") {
            return EvalCommand(argc, argv, true);
        }
        if (command == "report") {
            return ReportCommand(argc, argv);
        }
        if (command == "tune") {
            return TuneCommand(argc, argv);
        }
        if (command == "--help" || command == "-h" || command == "help") {
            std::fputs(kUsage, stdout);
            return 0;
        }
        throw UsageError(command.empty() ? "no command given" : "unknown command '" + command + "'");
    } catch (const UsageError &e) {
        std::fprintf(stderr, "votrack: %s (see votrack %s--help)\n", OneLine(e.what()).c_str(),
                     (command == "replay" || command == "eval" || command == "alone" || command == "live" ||
                      command == "report" || command == "tune")
                         ? (command + " ").c_str()
                         : "");
        return 2;
    } catch (const Interrupted &e) {
        std::fprintf(stderr, "votrack: %s\n", OneLine(e.what()).c_str());
        return 128 + e.Signal();
    } catch (const std::exception &e) {
        std::fprintf(stderr, "votrack: %s\n", OneLine(e.what()).c_str());
        return 1;
    }
}
