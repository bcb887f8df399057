// The built programs themselves, started as a user starts them, under a file-size limit (ulimit -f): the
// settings written when the window closes cannot grow, which must be an error like a full disk, not
// the end of the process, and must leave no partial file behind.
#include "tests/desktop/DesktopSupport.h"

#include <chrono>
#include <csignal>
#include <filesystem>
#include <ostream>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace desktoptest;

namespace {

// The top-level windows of a process that the window manager lists.
std::vector<xcb_window_t> WindowsOf(pid_t pid) {
    std::vector<xcb_window_t> own;
    for (const uint32_t w : WindowProperty(Root(), "_NET_CLIENT_LIST", XCB_ATOM_WINDOW)) {
        const auto p = WindowProperty(w, "_NET_WM_PID", XCB_ATOM_CARDINAL);
        if (!p.empty() && pid_t(p[0]) == pid)
            own.push_back(w);
    }
    return own;
}

// Asks the window manager to close the window, as its close button does.
void RequestClose(xcb_window_t w) {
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
};

// Starts a copy of the program in folder (so that it keeps its files there) with no file allowed to grow
// past limit bytes and the system's default answer to a file growing past it, then closes every window
// it shows (the main window, then any message box) until it ends.
TProgramRun RunAndClose(const fs::path& program, rlim_t limit, const std::string& screenshot) {
    const pid_t child = ::fork();
    if (child == 0) {
        std::signal(SIGXFSZ, SIG_DFL);
        const rlimit r{limit, limit};
        ::setrlimit(RLIMIT_FSIZE, &r);
        ::execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    TProgramRun run;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < deadline) {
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
            for (const xcb_window_t w : windows)
                RequestClose(w);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    if (!run.exited) {
        ::kill(child, SIGKILL);
        ::waitpid(child, &run.status, 0);
    }
    return run;
}

struct TProgramCase {
    const char* name;
    const char* path;
};

void PrintTo(const TProgramCase& c, std::ostream* os) {
    *os << c.name;
}

class FileSizeLimit : public DesktopTest, public ::testing::WithParamInterface<TProgramCase> {};

TEST_P(FileSizeLimit, SettingsThatCannotGrowAtCloseAreAnErrorNotTheEndOfTheProgram) {
    const fs::path built(GetParam().path);
    const fs::path folder =
        fs::temp_directory_path() / ("clipmint-fsize-" + std::to_string(::getpid()) + "-" + GetParam().name);
    fs::remove_all(folder);
    fs::create_directories(folder);
    fs::copy(built, folder / built.filename());
    fs::copy(built.parent_path() / "Languages", folder / "Languages", fs::copy_options::recursive);

    const TProgramRun run =
        RunAndClose(folder / built.filename(), 0, std::string("file-size-limit-") + GetParam().name);

    EXPECT_TRUE(run.sawWindow) << "the program showed no window";
    ASSERT_TRUE(run.exited) << "the program did not end when its windows were closed";
    EXPECT_FALSE(WIFSIGNALED(run.status))
        << "ended by signal " << WTERMSIG(run.status) << " (" << strsignal(WTERMSIG(run.status)) << ")";
    EXPECT_TRUE(WIFEXITED(run.status) && WEXITSTATUS(run.status) == 0) << "status " << run.status;
    for (const auto& entry : fs::directory_iterator(folder))
        EXPECT_EQ(entry.path().filename().string().find("clipmint-partial"), std::string::npos)
            << "left behind: " << entry.path();
    EXPECT_FALSE(fs::exists(folder / "Options.ini") && fs::file_size(folder / "Options.ini") > 0);
    fs::remove_all(folder);
}

INSTANTIATE_TEST_SUITE_P(BothPrograms, FileSizeLimit,
                         ::testing::Values(TProgramCase{"Clipmint", CLIPMINT_PROGRAM_PATH},
                                           TProgramCase{"Legacy", CLIPMINT_LEGACY_PROGRAM_PATH}),
                         [](const auto& program) { return std::string(program.param.name); });

} // namespace
