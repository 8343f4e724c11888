/*
 * Runs numbered tasks in forked child processes and gathers their outcomes in the parent. The
 * parent loop forks while it has room and otherwise blocks until a child ends; the child runs its
 * task, sends the text of an exception through its own pipe and exits with 0 or 1. The parent
 * finds the task by the ended pid, drains the pipe, then reports the task done or keeps the
 * message as the failure. After a failure or a caught signal it starts nothing new, but waits for
 * the running children before throwing.
 */
#include "eval/eval_workers.h"

#include "common/error.h"
#include "common/interrupt.h"

#include <opencv2/core.hpp>

#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <map>
#include <string>

namespace votrack {
namespace {

struct Child {
    size_t task;
    int pipe; // read end: the child's error message, if any
};

// Nothing the task throws gets past this function: unwinding further would carry on the parent's
// loop inside the child.
[[noreturn]] void RunChild(size_t task, int pipe, const std::function<void(size_t)> &work)
{
    int code = 0;
    std::string message;
    try {
        work(task);
    } catch (const std::exception &e) {
        message = e.what();
        code = 1;
    } catch (...) {
        message = "a worker failed";
        code = 1;
    }
    // An exception with an empty text sends nothing; exit code 1 alone then tells the parent of
    // the failure.
    if (!message.empty()) {
        // Short enough to go through the pipe in one write.
        message = message.substr(0, 4000);
        ssize_t written = write(pipe, message.data(), message.size());
        (void)written;
    }
    close(pipe);
    // _exit does not flush stdio, so buffered text the task printed would be lost without these.
    std::fflush(stdout);
    std::fflush(stderr);
    // No destructors of the parent's objects and no atexit handlers in the child.
    _exit(code);
}

std::string ReadAll(int fd)
{
    std::string text;
    char buffer[1024];
    ssize_t n = 0;
    while ((n = read(fd, buffer, sizeof(buffer))) > 0 || (n < 0 && errno == EINTR)) {
        if (n > 0) {
            text.append(buffer, static_cast<size_t>(n));
        }
    }
    return text;
}

} // namespace

int CoreCount()
{
    const long cores = sysconf(_SC_NPROCESSORS_ONLN);
    return cores > 0 ? static_cast<int>(cores) : 1;
}

void KeepOpenCvOnThisThread()
{
    cv::setNumThreads(1);
}

void RunInWorkers(size_t count, int workers, const std::function<void(size_t)> &task,
                  const std::function<void(size_t)> &onDone, const std::function<std::string(size_t)> &name)
{
    std::map<pid_t, Child> running;
    std::string failure;
    size_t next = 0;
    WorkerTable table(static_cast<size_t>(std::max(1, workers)));
    // A caught signal stops new work as a failure does; the workers got it too.
    auto starting = [&] { return failure.empty() && InterruptSignal() == 0 && next < count; };
    while (starting() || !running.empty()) {
        // With 3 tasks and 2 workers: two forks, one wait, the third fork, then two waits.
        if (starting() && static_cast<int>(running.size()) < std::max(1, workers)) {
            int fds[2];
            if (pipe(fds) != 0) {
                failure = std::string("cannot create a pipe for a worker (") + std::strerror(errno) + ")";
                continue;
            }
            // Text still buffered at the fork would be copied into the child and printed twice.
            std::fflush(stdout);
            std::fflush(stderr);
            const SignalsHeld held;
            const pid_t pid = fork();
            if (pid == 0) {
                ForkedChild();
                close(fds[0]);
                RunChild(next, fds[1], task);
            }
            // Closed before the next fork so that no later child inherits it: ReadAll reaches the
            // end of the data only once every write end is closed.
            close(fds[1]);
            if (pid < 0) {
                close(fds[0]);
                failure = std::string("cannot start a worker process (") + std::strerror(errno) + ")";
                continue;
            }
            table.Add(pid);
            running[pid] = Child{next, fds[0]};
            ++next;
            continue;
        }
        int status = 0;
        const pid_t pid = waitpid(-1, &status, 0);
        if (pid < 0) {
            if (errno == EINTR) {
                continue;
            }
            throw Error(std::string("lost track of the worker processes (") + std::strerror(errno) + ")");
        }
        auto it = running.find(pid);
        if (it == running.end()) {
            continue;
        }
        table.Remove(pid);
        const Child child = it->second;
        running.erase(it);
        const std::string message = ReadAll(child.pipe);
        close(child.pipe);
        const bool ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
        // Children may end in any order, so onDone can see task 1 before task 0.
        if (ok) {
            onDone(child.task);
        } else if (failure.empty() && InterruptSignal() == 0) {
            failure = !message.empty()      ? message
                      : WIFSIGNALED(status) ? name(child.task) + ": its worker process was killed by signal " +
                                                  std::to_string(WTERMSIG(status))
                                            : name(child.task) + ": its worker process failed";
        }
    }
    if (!failure.empty()) {
        throw Error(failure);
    }
    if (InterruptSignal() != 0) {
        throw Interrupted(InterruptSignal(), "interrupted by " + SignalName(InterruptSignal()));
    }
}

} // namespace votrack
