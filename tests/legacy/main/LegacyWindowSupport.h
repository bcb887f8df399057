#pragma once
// Clipmint Legacy's window over a temporary program folder holding the shipped language files, with
// scripted dialogs and, when asked, a scripted decoder.
#include "legacy/main/FrmClipmint.h"
#include "tests/app/shell/ProgramWindowSupport.h"

namespace clipmint::legacy {

// The tests' view of the legacy program: the members it keeps to itself that the tests need. The shell
// window's handlers are reached through Window(), its state through Shell().
class TFrmClipmintTestAccess : public TProgramTestAccess<TFrmClipmint> {
  public:
    using TProgramTestAccess::TProgramTestAccess;

    using TFrmClipmint::FrameCountEstimate;
    using TFrmClipmint::FrameDurationSec;
    using TFrmClipmint::FrameStore;
    using TFrmClipmint::Messages;
    using TFrmClipmint::Preview;
};

} // namespace clipmint::legacy

namespace legacytest {

// Clipmint Legacy as the shared window fixtures see it.
struct LegacyProgram {
    using Access = clipmint::legacy::TFrmClipmintTestAccess;
    static std::filesystem::path Folder() { return CLIPMINT_LEGACY_BIN; }
    static constexpr int kFakePictures = 250; // 10 s
    static constexpr const char* kName = "Legacy";
};

using LegacyWindowFolder = apptest::ProgramWindowFolder<LegacyProgram>;
// 250 pictures of 64 x 48 at 25 a second (10 s), a key every 12; the blue byte is the picture's index.
using FakeLegacyWindow = apptest::FakeProgramWindow<LegacyProgram>;

// Marks pictures 10 to 30 as the clip, stepping one picture at a time; the last one stays on screen.
inline void MarkClip10To30(FakeLegacyWindow& w) {
    w.Keys(Qt::Key_Up, 10);
    w.form->Ctl<clipmint::TBitmapButton>("BtnSetStart")->Click();
    w.Keys(Qt::Key_Up, 20);
    w.form->Ctl<clipmint::TBitmapButton>("BtnSetEnd")->Click();
}

} // namespace legacytest
