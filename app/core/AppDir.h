#pragma once
// The program folder: every file of the program (settings, languages, Temp, LibAV) lives beside the
// executable.
#include <string>

namespace clipmint {

// The folder of the running executable, ending in "/"; or the folder set by SetAppDirOverride.
std::string GetAppDir();
// Points GetAppDir at another folder (tests use a temporary one); an empty text restores the default.
// A missing final "/" is added.
void SetAppDirOverride(const std::string& folder);

} // namespace clipmint
