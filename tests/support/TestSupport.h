#pragma once
// Small helpers shared by the test suites: a temporary folder removed at the end, running a command
// (the independent decoders we check our output with), and reading a whole file.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace testsupport {

class TempDir {
  public:
    TempDir() {
        std::string tmpl = (std::filesystem::temp_directory_path() / "clipmint-test-XXXXXX").string();
        path_ = ::mkdtemp(tmpl.data());
    }
    ~TempDir() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return path_; }
    std::string file(const std::string& name) const { return (path_ / name).string(); }

  private:
    std::filesystem::path path_;
};

struct CommandResult {
    int exitCode = -1;
    std::string output; // standard output only
};

// Runs a shell command line built by the test itself (never from outside input).
inline CommandResult Run(const std::string& command) {
    CommandResult r;
    FILE* p = ::popen(command.c_str(), "r");
    if (!p)
        return r;
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0)
        r.output.append(buf, n);
    const int status = ::pclose(p);
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

// Runs fn in a forked child and gives its result as the child's exit code; -1 when the child did
// not end normally. For tests that change what the process may do (limits, user).
inline int ExitCodeOfChild(const std::function<int()>& fn) {
    const pid_t child = ::fork();
    if (child == 0) {
        int code = 2;
        try {
            code = fn();
        } catch (...) {
        }
        ::_exit(code);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// In a child: no file may grow beyond limit bytes, which a writer meets as a full disk.
inline void LimitFileSize(rlim_t limit) {
    std::signal(SIGXFSZ, SIG_IGN);
    const rlimit r{limit, limit};
    ::setrlimit(RLIMIT_FSIZE, &r);
}

// Targets a save cannot write, under a folder: a missing folder, a read-only file (made by
// MakeReadOnlyFile, holding "old"), and a full disk (a file-size limit for a child process).
struct UnwritableTarget {
    const char* name;
    const char* file;
    rlim_t fileSizeLimit;
};
inline const UnwritableTarget kUnwritableTargets[] = {{"missing folder", "missing/clip.gif", RLIM_INFINITY},
                                                      {"read-only file", "readonly.gif", RLIM_INFINITY},
                                                      {"full disk", "clip.gif", 100}};
inline void MakeReadOnlyFile(const std::filesystem::path& folder) {
    const auto file = folder / "readonly.gif";
    std::ofstream(file) << "old";
    std::filesystem::permissions(file, std::filesystem::perms(0444));
}

inline std::string ReadFile(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), {}};
}

} // namespace testsupport
