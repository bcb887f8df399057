// Fuzz target for the text-watermark design file: whatever the bytes, reading returns true or false
// and never crashes, hangs or allocates beyond the limits; a design it accepts writes and reads back
// the same, and a vector view (on the offscreen platform) that loads it paints it at 100 % and fitted,
// and paints its texts into the background. Built with ReplayMain.cpp as a plain program that replays
// files.
#include "platform/views/VectorDesign.h"
#include "platform/views/VectorView.h"
#include "tests/fuzz/FuzzApplication.h"
#include "tests/fuzz/FuzzCheck.h"

#include <cstdint>
#include <string>

using namespace clipmint;
using fuzzcheck::Check;
using fuzzcheck::StartApplication;

namespace {
// The design in a view as the watermark editor shows it: loaded from its file, painted at 100 % and
// fitted to the view, then its texts painted into the background.
void PaintDesign(const uint8_t* data, size_t size, const TVectorDesign& d) {
    StartApplication();
    TVectorView view(nullptr);
    view.resize(320, 240);
    Check(view.LoadObjectsFile(fuzzcheck::WriteInputFile("design.tmp", data, size)),
          "a view refused a design the reader accepts");
    Check(view.ObjectsCount() == static_cast<int>(d.Objects.size()), "the view lost objects");
    view.SetZoom(1);
    Check(!view.grab().isNull(), "the view painted nothing");
    view.SetAutoFit(true);
    Check(!view.grab().isNull(), "the fitted view painted nothing");
    view.FlattenObjects();
    const TImageBitmap& layer = view.LayerAt(0).Bitmap;
    Check(layer.Width() == d.Layer.Width() && layer.Height() == d.Layer.Height(),
          "painting the texts resized the background");
}
} // namespace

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
    PaintDesign(data, size, d);
    return 0;
}
