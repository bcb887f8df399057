#pragma once
// The FFmpeg libraries, opened at run time: first as a whole from a LibAV folder, else as a whole from
// the system, always of the major versions the program was built against. Process-wide: once loaded
// they stay loaded for the run.
#include <string>
#include <vector>

namespace clipmint {

// File names of the libraries in loading order (each needs only those before it).
std::vector<std::string> CodecLibraryFileNames();

bool CodecLibrariesLoaded();

// Loads every library from libAvFolder when it holds a usable set, else every one from the system.
// False, with nothing left loaded, when neither set is usable; a later call tries again. True at once
// when the libraries are already loaded.
bool LoadCodecLibraries(const std::string& libAvFolder);

// The files the loaded libraries came from, in loading order; empty when none are loaded.
std::vector<std::string> LoadedCodecLibraryPaths();

// For tests: where "the system" is; an empty folder name (the default) means the dynamic linker's own
// search.
void SetSystemCodecLibraryFolder(const std::string& folder);
// For tests: unloads the libraries. No decoder may be alive.
void UnloadCodecLibraries();

} // namespace clipmint
