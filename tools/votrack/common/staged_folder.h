// A command's outputs built in a hidden folder inside the output folder and
// moved into place only when the whole run succeeded, so a failed or
// interrupted run never leaves a file that looks complete; the hidden folder
// goes when the run fails, and stays when it was interrupted, for a later
// run to go on from. While its run lives (its worker processes included) the
// hidden folder is locked, so another run can tell a stale one.
#ifndef VOTRACK_STAGED_FOLDER_H
#define VOTRACK_STAGED_FOLDER_H

#include <string>
#include <vector>

namespace votrack {

class StagedFolder {
public:
    // Creates `dir` and the hidden folder; throws Error when it cannot. With
    // `adopt`, a stale hidden folder of `dir`, that one renamed goes on as
    // this run's.
    explicit StagedFolder(const std::string &dir, const std::string &adopt = "");
    // The same for a command whose outputs are the files `ownNames`: refuses
    // a folder holding any of `foreignNames` (another command's outputs) and
    // one it cannot write in, before any work. Commit removes the own outputs
    // this run did not write, so no stale file stands beside the new ones; a
    // run that fails removes the folder again when it created it.
    StagedFolder(const std::string &dir, const std::vector<std::string> &ownNames,
                 const std::vector<std::string> &foreignNames);
    ~StagedFolder();
    StagedFolder(const StagedFolder &) = delete;
    StagedFolder &operator=(const StagedFolder &) = delete;

    // Where the outputs are written until Commit.
    const std::string &Path() const { return mStage; }
    // Where `name` is written until Commit (it keeps its name, so OpenCV
    // picks the format from the extension).
    std::string Stage(const std::string &name) const;
    // Writes `bytes` to the staged file `name`; throws Error.
    void WriteFile(const std::string &name, const std::string &bytes) const;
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
    void MakeStage(const std::string &failure, const std::string &adopt = "");

    std::string mDir;
    std::string mStage;
    std::vector<std::string> mOwnNames;
    bool mCreated = false; // the run created `dir` (own-names form only)
    bool mCommitted = false;
    bool mKeep = false;
    int mLock = -1; // the hidden folder, open and locked
};

} // namespace votrack

#endif // VOTRACK_STAGED_FOLDER_H
