#pragma once
// What a fuzz target does when a property it checks does not hold: say which, and abort, so that
// the fuzzer (or the replaying test) reports the input as a failure.
#include "tests/support/TestSupport.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

namespace fuzzcheck {

inline void Check(bool ok, const char* what) {
    if (!ok) {
        std::fprintf(stderr, "fuzz check failed: %s\n", what);
        std::abort();
    }
}

// Writes the input as a file of this process under the name, in a folder removed when the process ends;
// for the readers that take a file by its name.
inline std::string WriteInputFile(const std::string& name, const uint8_t* data, size_t size) {
    static const testsupport::TempDir folder;
    const std::string path = folder.file(name);
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    return path;
}

} // namespace fuzzcheck
