// Fuzz target for the text-watermark design file: whatever the bytes, reading returns true or false
// and never crashes, hangs or allocates beyond the limits; a design it accepts writes and reads back
// the same. Built with ReplayMain.cpp as a plain program that replays files.
#include "platform/views/VectorDesign.h"
#include "tests/fuzz/FuzzCheck.h"

#include <cstdint>

using namespace clipmint;
using fuzzcheck::Check;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    TVectorDesign d;
    if (!ReadVectorDesign(std::span(data, size), d)) {
        Check(d.Layer.IsEmpty() && d.Objects.empty(), "a refused file changed the design");
        return 0;
    }
    Check(d.Layer.Width() <= kMaxDesignSide && d.Layer.Height() <= kMaxDesignSide, "layer beyond the limits");
    Check(d.Objects.size() <= kMaxDesignObjects, "more objects than the limit");
    const std::vector<uint8_t> again = WriteVectorDesign(d);
    Check(again.size() == size && std::equal(again.begin(), again.end(), data),
          "a design does not write back");
    return 0;
}
