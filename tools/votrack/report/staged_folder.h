// The outputs of an evaluation built in a hidden folder inside the output
// folder and moved into place only when the whole run succeeded, so a failed
// or interrupted run never leaves results that look complete; the hidden
// folder goes when the run fails, and stays when it was interrupted, for a
// later run to go on from. While its run lives (its workers included) the
// hidden folder is locked, so another run can tell a stale one.
#ifndef VOTRACK_STAGED_FOLDER_H
#define VOTRACK_STAGED_FOLDER_H

#include <string>
#include <vector>

namespace votrack {

class StagedFolder {
public:
    // Creates `dir` and the hidden folder; with `adopt`, a stale hidden folder
    // of `dir`, that one renamed goes on as this run's. Throws Error.
    explicit StagedFolder(const std::string &dir, const std::string &adopt = "");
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
    // The hidden folder outlives this object: the run was interrupted.
    void Keep() { mKeep = true; }

    // The hidden folders in `dir` of runs that ended without moving their
    // outputs into place (none of their processes lives), oldest first.
    static std::vector<std::string> Stale(const std::string &dir);

private:
    std::string mDir;
    std::string mStage;
    int mLock = -1;
    bool mKeep = false;
};

} // namespace votrack

#endif // VOTRACK_STAGED_FOLDER_H
