// The outputs of an evaluation built in a hidden folder inside the output
// folder and moved into place only when the whole run succeeded, so a failed
// or interrupted run never leaves results that look complete; the hidden
// folder goes when the run fails.
#ifndef VOTRACK_STAGED_FOLDER_H
#define VOTRACK_STAGED_FOLDER_H

#include <string>

namespace votrack {

class StagedFolder {
public:
    // Creates `dir` and the hidden folder; throws Error when it cannot.
    explicit StagedFolder(const std::string &dir);
    ~StagedFolder();
    StagedFolder(const StagedFolder &) = delete;
    StagedFolder &operator=(const StagedFolder &) = delete;

    // Where the outputs are written until Commit.
    const std::string &Path() const { return mStage; }
    // Where `name` will be after Commit.
    std::string Final(const std::string &name) const;
    // Moves every entry of the hidden folder into the output folder, over
    // what a former run left under the same name; throws Error.
    void Commit();

private:
    std::string mDir;
    std::string mStage;
};

} // namespace votrack

#endif // VOTRACK_STAGED_FOLDER_H
