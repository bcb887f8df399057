#pragma once
// What a fuzz target does when a property it checks does not hold: say which, and abort, so that
// the fuzzer (or the replaying test) reports the input as a failure.
#include <cstdio>
#include <cstdlib>

namespace fuzzcheck {

inline void Check(bool ok, const char* what) {
    if (!ok) {
        std::fprintf(stderr, "fuzz check failed: %s\n", what);
        std::abort();
    }
}

} // namespace fuzzcheck
