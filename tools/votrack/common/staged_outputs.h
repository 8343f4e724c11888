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
    // The same for a command whose outputs are `ownNames`: refuses a folder
    // holding any of `foreignNames` (another command's outputs) and one it
    // cannot write in, before any work. Commit removes the own outputs this
    // run did not write, so no stale file stands beside the new ones; a run
    // that fails removes the folder again when it created it.
    StagedOutputs(const std::string &dir, const std::vector<std::string> &ownNames,
                  const std::vector<std::string> &foreignNames);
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
    std::vector<std::string> mOwnNames;
    bool mCreated = false;
    bool mCommitted = false;
};

} // namespace votrack

#endif // VOTRACK_STAGED_OUTPUTS_H
