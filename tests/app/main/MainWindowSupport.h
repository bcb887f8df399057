#pragma once
// Clipmint's main window over a temporary program folder holding the shipped language files, with
// scripted dialogs; screenshots go to the build folder.
#include "app/main/FrmClipmint.h"
#include "tests/app/shell/ProgramWindowSupport.h"

namespace clipmint {

// The tests' view of Clipmint's program: the members it keeps to itself that the tests need. The shell
// window's handlers are reached through Window(), its state through Shell().
class TFrmClipmintTestAccess : public TProgramTestAccess<TFrmClipmint> {
  public:
    using TProgramTestAccess::TProgramTestAccess;

    using TFrmClipmint::MaxWHAsk;
    using TFrmClipmint::Messages;
    using TFrmClipmint::MsgText;
    using TFrmClipmint::Preview;
    using TFrmClipmint::PreviewProfile;
    using TFrmClipmint::SaveWarnings;
    // The controls as a conversion leaves them (disabled), or as it gives them back.
};

} // namespace clipmint

namespace apptest {

// Clipmint as the shared window fixtures see it.
struct ClipmintProgram {
    using Access = clipmint::TFrmClipmintTestAccess;
    static std::filesystem::path Folder() { return clipmint::GetAppDir(); }
    static constexpr int kFakePictures = 50; // 2 s
    static constexpr const char* kName = "Clipmint";
};

using MainWindowFolder = ProgramWindowFolder<ClipmintProgram>;

} // namespace apptest
