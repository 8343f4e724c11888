#include "eval/eval_workers.h"

#include "common/error.h"
#include "common/interrupt.h"

#include <gtest/gtest.h>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <thread>
#include <vector>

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

// Tasks of unequal length, the longest first, all running at once, end in
// the reverse of their order every time: each but the last waits until the
// one after it has been reported done here. Each report must name the task
// that ended, whose output is complete by then; a report by order of
// completion would take the first task's output before it is written.
TEST(EvalWorkers, EachEndingTaskIsReportedByItsOwnIndex)
{
    constexpr size_t kTasks = 4;
    const fs::path marks = Marks();
    auto output = [&](size_t i) { return marks / ("output-" + std::to_string(i)); };
    auto reported = [&](size_t i) { return marks / ("reported-" + std::to_string(i)); };
    std::vector<size_t> order;
    std::vector<std::string> results(kTasks);
    try {
        RunInWorkers(
            kTasks, static_cast<int>(kTasks),
            [&](size_t i) {
                // A deadline, so that wrong reports fail the test rather than hang it.
                const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
                while (i + 1 < kTasks && !fs::exists(reported(i + 1))) {
                    if (std::chrono::steady_clock::now() > deadline) {
                        throw Error(Name(i) + ": " + Name(i + 1) + " was never reported done");
                    }
                    std::this_thread::sleep_for(std::chrono::milliseconds(5));
                }
                std::ofstream(output(i)) << "output of " << Name(i);
            },
            [&](size_t i) {
                order.push_back(i);
                if (i < kTasks) {
                    std::ifstream file(output(i));
                    results[i].assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
                    std::ofstream(reported(i)) << "";
                }
            },
            Name);
    } catch (const Error &e) {
        ADD_FAILURE() << e.what();
    }
    EXPECT_EQ(order, (std::vector<size_t>{3, 2, 1, 0}));
    for (size_t i = 0; i < kTasks; ++i) {
        EXPECT_EQ(results[i], "output of " + Name(i));
    }
    fs::remove_all(marks);
}

size_t ThreadsOfThisProcess()
{
    return static_cast<size_t>(std::distance(fs::directory_iterator("/proc/self/task"), fs::directory_iterator{}));
}

// A thread pool in a process that forks is copied into each child with its
// locks as they stood at the fork, and such a child hung for good now and
// then. So the evaluation keeps OpenCV's work on its own thread: parallel
// OpenCV work starts no thread, and workers use OpenCV as well (one that
// hangs is ended by its alarm and reported).
TEST(EvalWorkers, OpenCvStartsNoThreadAWorkerWouldInherit)
{
    KeepOpenCvOnThisThread();
    const size_t threads = ThreadsOfThisProcess();
    const cv::Mat frame(720, 1280, CV_8UC3, cv::Scalar(10, 20, 30));
    cv::Mat small;
    cv::resize(frame, small, cv::Size(), 0.35, 0.35);
    EXPECT_EQ(ThreadsOfThisProcess(), threads);
    EXPECT_NO_THROW(RunInWorkers(
        8, 4,
        [&](size_t) {
            alarm(10);
            cv::Mat half;
            cv::resize(frame, half, cv::Size(), 0.5, 0.5);
        },
        [](size_t) {}, Name));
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

// Within an InterruptScope a signal to this process reaches the running
// workers, which end at once; no task starts after it, and it is thrown.
TEST(EvalWorkers, ASignalReachesTheRunningWorkersAndStopsTheRest)
{
    for (int signal : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(signal);
        const fs::path marks = Marks();
        const InterruptScope scope;
        try {
            RunInWorkers(
                8, 2,
                [&](size_t i) {
                    std::ofstream(marks / ("started-" + std::to_string(i))) << "";
                    if (i == 1) {
                        kill(getppid(), signal);
                    }
                    sleep(5); // a worker the signal did not reach finishes
                    std::ofstream(marks / ("finished-" + std::to_string(i))) << "";
                },
                [](size_t) {}, Name);
            ADD_FAILURE() << "not interrupted";
        } catch (const Interrupted &e) {
            EXPECT_EQ(e.Signal(), signal);
        }
        size_t started = 0, finished = 0;
        for (const auto &entry : fs::directory_iterator(marks)) {
            const std::string name = entry.path().filename().string();
            started += name.rfind("started-", 0) == 0 ? 1 : 0;
            finished += name.rfind("finished-", 0) == 0 ? 1 : 0;
        }
        EXPECT_LE(started, 2u);
        EXPECT_EQ(finished, 0u);
        EXPECT_EQ(InterruptSignal(), signal);
        fs::remove_all(marks);
    }
}

} // namespace
} // namespace votrack
