#pragma once
// Clipmint's main window whose media component holds a scripted decoder, and driving it by its controls.
#include "tests/app/main/MainWindowSupport.h"

namespace apptest {

// 50 pictures of 64 x 48, 40 ms apart, a key picture every 12; the blue byte is the index.
using FakeVideoWindow = FakeProgramWindow<ClipmintProgram>;

} // namespace apptest
