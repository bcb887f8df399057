// The built programs themselves, closed through the window manager as a user closes them: the process
// ends soon after, with nothing leaked (the sanitised build runs them under LeakSanitizer, which ends a
// leaking process by SIGABRT), its settings and its kept watermark picture written.
#include "platform/imaging/ImageBitmap.h"
#include "tests/desktop/ProgramRun.h"
#include "tests/support/TestImages.h"
#include "tests/support/TestSupport.h"

#include <fstream>

namespace fs = std::filesystem;
using namespace desktoptest;

namespace {

class ProgramClose : public ProgramTest {};

TEST_P(ProgramClose, ClosingTheWindowEndsTheProcessWithTheSettingsWritten) {
    const fs::path program = CopiedProgram("close");
    const fs::path folder = program.parent_path();
    // A kept watermark of a full-HD picture, which closing writes again, and a setting to keep.
    const fs::path picturePath = folder / GetParam().watermarkFile;
    const clipmint::TImageBitmap picture =
        testsupport::MakePicture(testsupport::Picture::PhotoLike, 1920, 1080, 3);
    fs::create_directories(picturePath.parent_path());
    picture.SaveImageFile(picturePath.string());
    std::ofstream(folder / "Options.ini") << "[GIF]\nSpeed=250\nWM=" << GetParam().watermarkKey << "\n";
    const fs::file_time_type before = fs::last_write_time(picturePath);

    const TProgramRun run = RunAndClose(program, RLIM_INFINITY, std::string("close-") + GetParam().name);

    if (!EndedWell(run))
        return;
    EXPECT_FALSE(run.sawMessage) << "a message was shown at close";
    EXPECT_LT(run.closeToExit, std::chrono::seconds(10)) << "the process ends long after its window closed";
    const std::string ini = testsupport::ReadFile((folder / "Options.ini").string());
    for (const std::string& line :
         {std::string("Speed=250"), std::string("Color=4"), std::string("WM=") + GetParam().watermarkKey})
        EXPECT_NE(ini.find(line), std::string::npos) << line << " in\n" << ini;
    EXPECT_GT(fs::last_write_time(picturePath), before) << "the watermark picture was not written again";
    clipmint::TImageBitmap kept;
    ASSERT_TRUE(kept.LoadImageFile(picturePath.string()));
    ASSERT_EQ(kept.Width(), 1920);
    ASSERT_EQ(kept.Height(), 1080);
    int differ = 0;
    for (int y = 0; y < kept.Height(); ++y)
        for (int x = 0; x < kept.Width(); ++x)
            differ += kept.Pixel(x, y) != picture.Pixel(x, y);
    EXPECT_EQ(differ, 0) << "pixels of the kept watermark changed";
}

INSTANTIATE_TEST_SUITE_P(BothPrograms, ProgramClose, ::testing::Values(kClipmint, kLegacy), ProgramName);

} // namespace
