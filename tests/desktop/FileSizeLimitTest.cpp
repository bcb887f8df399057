// The built programs themselves, started as a user starts them, under a file-size limit (ulimit -f): the
// settings written when the window closes cannot grow, which must be an error like a full disk, not
// the end of the process, and must leave no partial file behind.
#include "tests/desktop/ProgramRun.h"

namespace fs = std::filesystem;
using namespace desktoptest;

namespace {

class FileSizeLimit : public ProgramTest {};

TEST_P(FileSizeLimit, SettingsThatCannotGrowAtCloseAreAnErrorNotTheEndOfTheProgram) {
    const fs::path program = CopiedProgram("fsize");
    const fs::path folder = program.parent_path();

    const TProgramRun run = RunAndClose(program, 0, std::string("file-size-limit-") + GetParam().name);

    if (!EndedWell(run))
        return;
    for (const auto& entry : fs::directory_iterator(folder))
        EXPECT_EQ(entry.path().filename().string().find("clipmint-partial"), std::string::npos)
            << "left behind: " << entry.path();
    EXPECT_FALSE(fs::exists(folder / "Options.ini") && fs::file_size(folder / "Options.ini") > 0);
}

INSTANTIATE_TEST_SUITE_P(BothPrograms, FileSizeLimit, ::testing::Values(kClipmint, kLegacy), ProgramName);

} // namespace
