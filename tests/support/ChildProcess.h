#pragma once
// Work run in a forked child process, so that a limit set there, a crash or the memory it takes stays
// out of the test program: the child hands back a plain result through a pipe.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <type_traits>

namespace testsupport {

// The peak resident memory of this process so far, in kilobytes. A forked child's starts at its size
// when it was forked.
inline long PeakMemoryKb() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// Runs work in a child and returns what it returned; T{} when the child did not report back.
template <typename T> T RunInChild(const std::function<T()>& work) {
    static_assert(std::is_trivially_copyable_v<T>);
    int fds[2];
    if (::pipe(fds) != 0)
        return {};
    const pid_t child = ::fork();
    if (child < 0) {
        ::close(fds[0]);
        ::close(fds[1]);
        return {};
    }
    if (child == 0) {
        ::close(fds[0]);
        const T r = work();
        const bool sent = ::write(fds[1], &r, sizeof r) == static_cast<ssize_t>(sizeof r);
        ::_exit(sent ? 0 : 1);
    }
    ::close(fds[1]);
    T r{};
    if (::read(fds[0], &r, sizeof r) != static_cast<ssize_t>(sizeof r))
        r = T{};
    ::close(fds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    return r;
}

} // namespace testsupport
