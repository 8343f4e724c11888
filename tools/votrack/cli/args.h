// The one option parser of every command: "--name value" and
// "--name=value", and the checks of the values they share.
#ifndef VOTRACK_CLI_ARGS_H
#define VOTRACK_CLI_ARGS_H

#include "common/error.h"

#include <string>
#include <utility>
#include <vector>

namespace votrack {

// Reads "--name value" and "--name=value".
class Args {
public:
    Args(int argc, char **argv, int start) : mArgs(argv + start, argv + argc) {}
    explicit Args(std::vector<std::string> args) : mArgs(std::move(args)) {}
    bool Done() const { return mIndex >= mArgs.size(); }
    const std::string &Peek() const { return mArgs[mIndex]; }
    std::string Take() { return mArgs[mIndex++]; }

    // True when the current argument is the option `name`; its value goes into `value`.
    bool Option(const std::string &name, std::string &value)
    {
        const std::string &arg = mArgs[mIndex];
        if (arg == name) {
            if (mIndex + 1 >= mArgs.size()) {
                throw UsageError(name + " needs a value");
            }
            value = mArgs[mIndex + 1];
            mIndex += 2;
            return true;
        }
        if (arg.compare(0, name.size() + 1, name + "=") == 0) {
            value = arg.substr(name.size() + 1);
            mIndex += 1;
            return true;
        }
        return false;
    }
    // The current argument as the command's one INPUT: UsageError for an
    // unknown option or a second INPUT.
    void OneInput(const std::string &command, std::string &input);
    // The current argument as one more of the command's FOLDERs: UsageError
    // for an unknown option.
    void MoreInput(const std::string &command, std::vector<std::string> &inputs);

    bool Flag(const std::string &name)
    {
        if (mArgs[mIndex] == name) {
            ++mIndex;
            return true;
        }
        return false;
    }

private:
    // UsageError when the current argument is an option none took.
    void RefuseOption(const std::string &command) const;

    std::vector<std::string> mArgs;
    size_t mIndex = 0;
};

// Throw UsageError naming the option when the value is not one.
int WholeNumber(const std::string &option, const std::string &value);
int WholeNumberFrom(const std::string &option, const std::string &value, int low);
int PositiveInt(const std::string &option, const std::string &value); // from 1
double Number(const std::string &option, const std::string &value, double low, double high);
double ScaleFactor(const std::string &value); // 0.1 .. 8
double UnitFraction(const std::string &option, const std::string &value);

// --scale of replay and live: "fit" (frames brought to the neural trackers'
// limit) or a factor; the two exclude each other.
void ScaleOption(const std::string &value, double &scale, bool &fit);
void CheckScale(double scale, bool fit);

} // namespace votrack

#endif // VOTRACK_CLI_ARGS_H
