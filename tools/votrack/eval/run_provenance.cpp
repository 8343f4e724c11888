/*
 * Records the circumstances of a run: build, command line, host, cores, times and machine load.
 * StartProvenance fills the record before the work, and EndProvenance adds the closing time and
 * load to that same record afterwards.
 */
#include "eval/run_provenance.h"

#include "eval/eval_workers.h"
#include "votrack_build_info.h"

#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <ctime>

namespace votrack {
namespace {

std::string UtcNow()
{
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    char text[32];
    std::strftime(text, sizeof(text), "%Y-%m-%dT%H:%M:%SZ", &utc);
    return text;
}

// An empty list means the load could not be read, which keeps it apart from a load of 0.
std::vector<double> LoadAverages()
{
    double load[3] = {0.0, 0.0, 0.0};
    if (getloadavg(load, 3) != 3) {
        return {};
    }
    // To a hundredth, as uptime prints them: the kernel keeps no finer figure.
    auto hundredths = [](double value) { return std::round(value * 100.0) / 100.0; };
    return {hundredths(load[0]), hundredths(load[1]), hundredths(load[2])};
}

std::string HostName()
{
    // Zero-filled and passed one byte short, so the name stays terminated even if it is cut off.
    char name[256] = {};
    if (gethostname(name, sizeof(name) - 1) != 0) {
        return "unknown";
    }
    return name;
}

// Quotes a word so a POSIX shell reads it back unchanged. An empty word becomes '', and it's
// becomes 'it'\''s': the quote closes, an escaped quote follows, and the quote opens again.
std::string ShellWord(const std::string &word)
{
    const bool plain = !word.empty() && word.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ"
                                                               "0123456789-_./=:,+@%") == std::string::npos;
    if (plain) {
        return word;
    }
    std::string quoted = "'";
    for (char c : word) {
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return quoted + "'";
}

} // namespace

std::string CommandLine(int argc, const char *const *argv)
{
    std::string line;
    for (int i = 0; i < argc; ++i) {
        line += (i == 0 ? "" : " ") + ShellWord(argv[i]);
    }
    return line;
}

Provenance StartProvenance(const std::string &commandLine, int jobs)
{
    Provenance p;
    p.version = VOTRACK_LIBRARY_VERSION;
    p.commit = VOTRACK_SOURCE_COMMIT;
    p.commandLine = commandLine;
    p.host = HostName();
    p.started = UtcNow();
    p.jobs = jobs;
    p.cores = CoreCount();
    p.loadStarted = LoadAverages();
    return p;
}

void EndProvenance(Provenance &provenance)
{
    provenance.ended = UtcNow();
    provenance.loadEnded = LoadAverages();
}

} // namespace votrack
