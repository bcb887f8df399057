#pragma once
// Running a built program as a user runs it, on the test's X display: started from a copy in a folder of
// its own (where it keeps its files), its windows closed through the window manager until it ends.
#include "tests/desktop/DesktopSupport.h"

#include <chrono>
#include <csignal>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace desktoptest {

// A built program, and where it keeps the watermark picture: the file in its folder and the settings
// value naming it.
struct TProgramCase {
    const char* name;
    const char* path;
    const char* watermarkFile;
    const char* watermarkKey;
};

inline void PrintTo(const TProgramCase& c, std::ostream* os) {
    *os << c.name;
}

// A fresh folder holding a copy of the program and its language files; the copy's path.
inline std::filesystem::path CopyProgram(const TProgramCase& program, const std::string& purpose) {
    namespace fs = std::filesystem;
    const fs::path built(program.path);
    const fs::path folder = fs::temp_directory_path() /
                            ("clipmint-" + purpose + "-" + std::to_string(::getpid()) + "-" + program.name);
    fs::remove_all(folder);
    fs::create_directories(folder);
    fs::copy(built, folder / built.filename());
    fs::copy(built.parent_path() / "Languages", folder / "Languages", fs::copy_options::recursive);
    return folder / built.filename();
}

// The top-level windows of a process that the window manager lists.
inline std::vector<xcb_window_t> WindowsOf(pid_t pid) {
    std::vector<xcb_window_t> own;
    for (const uint32_t w : WindowProperty(Root(), "_NET_CLIENT_LIST", XCB_ATOM_WINDOW)) {
        const auto p = WindowProperty(w, "_NET_WM_PID", XCB_ATOM_CARDINAL);
        if (!p.empty() && pid_t(p[0]) == pid)
            own.push_back(w);
    }
    return own;
}

// Asks the window manager to close the window, as its close button does.
inline void RequestClose(xcb_window_t w) {
    xcb_client_message_event_t e{};
    e.response_type = XCB_CLIENT_MESSAGE;
    e.format = 32;
    e.window = w;
    e.type = Atom("_NET_CLOSE_WINDOW");
    e.data.data32[0] = XCB_CURRENT_TIME;
    e.data.data32[1] = 2; // from a pager or a task bar: the user's own request
    xcb_send_event(Connection(), 0, Root(),
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&e));
    xcb_flush(Connection());
}

struct TProgramRun {
    bool exited = false;
    int status = 0;
    bool sawWindow = false;
    bool sawMessage = false; // a second window (the box that reports the failure) was shown
    // From the first close request to the end of the process (seen within 200 ms).
    std::chrono::steady_clock::duration closeToExit{};
};

// Starts the program with no file allowed to grow past limit bytes and the system's default answer to a
// file growing past it, then closes every window it shows (the main window, then any message box) until
// it ends. A message box is photographed (screenshot) when it first shows.
inline TProgramRun RunAndClose(const std::filesystem::path& program, rlim_t limit,
                               const std::string& screenshot) {
    const pid_t child = ::fork();
    if (child == 0) {
        std::signal(SIGXFSZ, SIG_DFL);
        const rlimit r{limit, limit};
        ::setrlimit(RLIMIT_FSIZE, &r);
        ::execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    TProgramRun run;
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::seconds(60);
    std::optional<Clock::time_point> firstClose;
    while (Clock::now() < deadline) {
        if (::waitpid(child, &run.status, WNOHANG) == child) {
            run.exited = true;
            break;
        }
        const auto windows = WindowsOf(child);
        if (!windows.empty()) {
            if (!run.sawWindow)
                std::this_thread::sleep_for(std::chrono::milliseconds(500)); // let it settle once shown
            run.sawWindow = true;
            if (windows.size() > 1 && !run.sawMessage) {
                run.sawMessage = true;
                std::this_thread::sleep_for(std::chrono::milliseconds(300));
                SaveScreen(QString::fromStdString(screenshot));
            }
            if (!firstClose)
                firstClose = Clock::now();
            for (const xcb_window_t w : windows)
                RequestClose(w);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    if (run.exited && firstClose)
        run.closeToExit = Clock::now() - *firstClose;
    if (!run.exited) {
        ::kill(child, SIGKILL);
        ::waitpid(child, &run.status, 0);
    }
    return run;
}

// The program's end status as gtest shows it.
inline std::string EndOf(const TProgramRun& run) {
    if (WIFSIGNALED(run.status))
        return "ended by signal " + std::to_string(WTERMSIG(run.status)) + " (" +
               strsignal(WTERMSIG(run.status)) + ")";
    return "exit status " + std::to_string(WEXITSTATUS(run.status));
}

// A test on each built program: the copy it runs goes with the test, passed or failed.
class ProgramTest : public DesktopTest, public ::testing::WithParamInterface<TProgramCase> {
  protected:
    // A copy of the program in a folder of its own (where it keeps its files); the copy's path.
    std::filesystem::path CopiedProgram(const std::string& purpose) {
        const std::filesystem::path program = CopyProgram(GetParam(), purpose);
        folder_ = program.parent_path();
        return program;
    }
    void TearDown() override {
        if (!folder_.empty())
            std::filesystem::remove_all(folder_);
    }

  private:
    std::filesystem::path folder_;
};

// The test's name for a program.
inline std::string ProgramName(const ::testing::TestParamInfo<TProgramCase>& info) {
    return info.param.name;
}

// Checks that the run showed its window and, once its windows were closed, ended on its own with status 0;
// whether it ended at all.
inline bool EndedWell(const TProgramRun& run) {
    EXPECT_TRUE(run.sawWindow) << "the program showed no window";
    if (!run.exited) {
        ADD_FAILURE() << "the program did not end when its windows were closed";
        return false;
    }
    EXPECT_TRUE(WIFEXITED(run.status) && WEXITSTATUS(run.status) == 0) << EndOf(run);
    return true;
}

inline const TProgramCase kClipmint{"Clipmint", CLIPMINT_PROGRAM_PATH, "Temp/wp.png", "Temp\\wp.png"};
inline const TProgramCase kLegacy{"Legacy", CLIPMINT_LEGACY_PROGRAM_PATH, "wp.png", "wp.png"};

} // namespace desktoptest
