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

// Keeps the promise of one line per error when an exception's text has several, as OpenCV's can.
// Line ends become blanks and trailing blanks go: "bad file\nname\n" is printed as "bad file
// name". The argument is a copy, so the exception's own text is not touched.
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

struct Command {
    const char *name;
    int (*run)(int argc, char **argv);
};

const Command kCommands[] = {
    {"replay", ReplayCommand},
    {"live", LiveCommand},
    {"eval", [](int argc, char **argv) { return EvalCommand(argc, argv, false); }},
    {"alone", [](int argc, char **argv) { return EvalCommand(argc, argv, true); }},
    {"report", ReportCommand},
    {"tune", TuneCommand},
};

const Command *FindCommand(const std::string &name)
{
    for (const Command &command : kCommands) {
        if (name == command.name) {
            return &command;
        }
    }
    return nullptr;
}

} // namespace

int main(int argc, char **argv)
{
    // votrack reports its own errors, one line each; OpenCV's and FFmpeg's
    // warnings about undecodable files would only repeat them.
    cv::utils::logging::setLogLevel(cv::utils::logging::LOG_LEVEL_SILENT);
    setenv("OPENCV_FFMPEG_LOGLEVEL", "-8", 0);

    std::string command = argc > 1 ? argv[1] : "";
    const Command *known = FindCommand(command);
    try {
        if (known != nullptr) {
            return known->run(argc, argv);
        }
        if (command == "--help" || command == "-h" || command == "help") {
            std::fputs(kUsage, stdout);
            return 0;
        }
        throw UsageError(command.empty() ? "no command given" : "unknown command '" + command + "'");
    } catch (const UsageError &e) {
        std::fprintf(stderr, "votrack: %s (see votrack %s--help)\n", OneLine(e.what()).c_str(),
                     known != nullptr ? (command + " ").c_str() : "");
        return 2;
    } catch (const Interrupted &e) {
        std::fprintf(stderr, "votrack: %s\n", OneLine(e.what()).c_str());
        return 128 + e.Signal();
    } catch (const std::exception &e) {
        std::fprintf(stderr, "votrack: %s\n", OneLine(e.what()).c_str());
        return 1;
    }
}
