#pragma once
// Helpers of the application tests: a temporary program folder and files written into it.
#include "tests/support/TestSupport.h"

#include <filesystem>
#include <fstream>
#include <string>

namespace apptest {

// The folder as the program names folders: ending in "/".
inline std::string Folder(const testsupport::TempDir& dir) {
    return dir.path().string() + "/";
}

// Writes the bytes, creating the folders on the way.
inline void Write(const std::filesystem::path& path, const std::string& bytes) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

// Copies every file of a program's Languages folder into folder/Languages.
inline void CopyLanguages(const std::filesystem::path& programFolder, const std::filesystem::path& folder) {
    std::filesystem::create_directories(folder / "Languages");
    for (const auto& e : std::filesystem::directory_iterator(programFolder / "Languages"))
        std::filesystem::copy_file(e.path(), folder / "Languages" / e.path().filename());
}

} // namespace apptest
