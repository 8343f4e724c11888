/*
 * Turns option values into checked numbers and sorts out arguments that no option claimed,
 * throwing UsageError with the option or command name in the message. The narrower number helpers
 * pass their limits on to the wider ones. The Args methods look at the current argument and move
 * past it only once they accept it as input.
 */
#include "cli/args.h"

#include "common/text_parse.h"

#include <cstdio>
#include <cstdlib>

namespace votrack {
namespace {

[[noreturn]] void UnknownOption(const std::string &command, const std::string &arg)
{
    throw UsageError("unknown option '" + arg + "' for " + command);
}

} // namespace

int WholeNumber(const std::string &option, const std::string &value)
{
    int number = 0;
    if (!ParseInt(value, number)) {
        throw UsageError(option + " expects a whole number, got '" + value + "'");
    }
    return number;
}

int WholeNumberFrom(const std::string &option, const std::string &value, int low)
{
    int number = 0;
    if (!ParseInt(value, number) || number < low) {
        throw UsageError(option + " expects a whole number of at least " + std::to_string(low) + ", got '" + value +
                         "'");
    }
    return number;
}

int PositiveInt(const std::string &option, const std::string &value)
{
    return WholeNumberFrom(option, value, 1);
}

double Number(const std::string &option, const std::string &value, double low, double high)
{
    char *end = nullptr;
    const double number = std::strtod(value.c_str(), &end);
    // strtod stops at the first character it can't use, so "0.5x" fails the terminator test. Empty
    // text needs its own test, because end then already points at the terminator. The negated
    // range test also turns away NaN.
    if (value.empty() || end == nullptr || *end != '\0' || !(number >= low && number <= high)) {
        char range[64];
        std::snprintf(range, sizeof(range), "%g to %g", low, high);
        throw UsageError(option + " expects a number from " + range + ", got '" + value + "'");
    }
    return number;
}

double ScaleFactor(const std::string &value)
{
    return Number("--scale", value, 0.1, 8.0);
}

double UnitFraction(const std::string &option, const std::string &value)
{
    return Number(option, value, 0.0, 1.0);
}

void Args::RefuseOption(const std::string &command) const
{
    // A lone "-" is let through as input; only longer arguments count as options.
    if (Peek().size() > 1 && Peek()[0] == '-') {
        UnknownOption(command, Peek());
    }
}

void Args::OneInput(const std::string &command, std::string &input)
{
    RefuseOption(command);
    if (!input.empty()) {
        throw UsageError(command + " takes one INPUT, got a second: '" + Peek() + "'");
    }
    input = Take();
}

void Args::MoreInput(const std::string &command, std::vector<std::string> &inputs)
{
    RefuseOption(command);
    inputs.push_back(Take());
}

void ScaleOption(const std::string &value, double &scale, bool &fit)
{
    if (value == "fit") {
        fit = true;
    } else {
        scale = ScaleFactor(value);
    }
}

void CheckScale(double scale, bool fit)
{
    // A scale of 1.0 reads as no factor given. Call this after the last option is parsed, when
    // both values are final.
    if (fit && scale != 1.0) {
        throw UsageError("--scale fit and --scale F exclude each other");
    }
}

} // namespace votrack
