#include "eval/eval_workers.h"

#include "common/error.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <set>

namespace fs = std::filesystem;

namespace votrack {
namespace {

fs::path Marks()
{
    const fs::path dir = fs::temp_directory_path() / ("votrack-workers-" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

std::string Name(size_t i)
{
    return "run " + std::to_string(i);
}

// Every task runs once, in a process of its own (what it changes in memory
// stays there), and is reported done here.
TEST(EvalWorkers, EveryTaskRunsOnceInAChildProcess)
{
    for (int workers : {1, 3, 16}) {
        const fs::path marks = Marks();
        int counter = 0;
        std::set<size_t> done;
        RunInWorkers(
            10, workers,
            [&](size_t i) {
                ++counter;
                std::ofstream(marks / std::to_string(i)) << getpid();
            },
            [&](size_t i) { EXPECT_TRUE(done.insert(i).second) << i; }, Name);
        EXPECT_EQ(done.size(), 10u) << workers << " workers";
        EXPECT_EQ(counter, 0) << "a task ran in this process";
        EXPECT_EQ(std::distance(fs::directory_iterator(marks), fs::directory_iterator{}), 10);
        fs::remove_all(marks);
    }
}

TEST(EvalWorkers, TheFirstFailureIsThrownWithItsMessageOrHowItsProcessEnded)
{
    const struct {
        const char *name;
        std::function<void(size_t)> task;
        std::string message;
    } cases[] = {
        {"a task throws",
         [](size_t i) {
             if (i == 2) {
                 throw Error("seq_03: cannot read the frame");
             }
         },
         "seq_03: cannot read the frame"},
        {"a task's process is killed",
         [](size_t i) {
             if (i == 1) {
                 std::raise(SIGKILL);
             }
         },
         "run 1: its worker process was killed by signal 9"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        try {
            RunInWorkers(
                4, 1, c.task, [](size_t) {}, Name);
            ADD_FAILURE() << "no error";
        } catch (const Error &e) {
            EXPECT_EQ(std::string(e.what()), c.message);
        }
    }
}

} // namespace
} // namespace votrack
