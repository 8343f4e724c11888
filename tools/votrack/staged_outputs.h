// Output files written under temporary names and renamed into place only
// when the whole run succeeded, so a failed or interrupted run never leaves
// a file that looks complete. Uncommitted temporaries are removed.
#ifndef VOTRACK_STAGED_OUTPUTS_H
#define VOTRACK_STAGED_OUTPUTS_H

#include <string>
#include <vector>

namespace votrack {

class StagedOutputs {
public:
    // Creates `dir` if needed; throws Error when it cannot.
    explicit StagedOutputs(const std::string &dir);
    ~StagedOutputs();
    StagedOutputs(const StagedOutputs &) = delete;
    StagedOutputs &operator=(const StagedOutputs &) = delete;

    // Temporary path for the final file `name` in the folder. The temporary
    // keeps the extension, since OpenCV picks the format from it.
    std::string Stage(const std::string &name);
    // Final path of `name`.
    std::string Final(const std::string &name) const;

    // Renames every staged file into place; throws Error on failure.
    void Commit();

    // Writes `bytes` to the staged file `name`; throws Error.
    void WriteFile(const std::string &name, const std::string &bytes);

private:
    std::string mDir;
    std::vector<std::pair<std::string, std::string>> mFiles; // temporary, final
    bool mCommitted = false;
};

} // namespace votrack

#endif // VOTRACK_STAGED_OUTPUTS_H
