#pragma once
// Shared by the drawing tests (which run under the one offscreen QApplication of QtTestSupport.h):
// running the event loop the painters play from (ServeUntil.h), and playing an image through a painter
// while keeping the picture after every frame.
#include <QApplication>
#include <QImage>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

#include "gifcodec/GifImage.h"
#include "gifcodec/qt/GifDrawing.h"
#include "gifcodec/qt/GifPainter.h"
#include "tests/gifcodec/qt/ServeUntil.h"
#include "tests/support/QtTestSupport.h"

namespace gifqttest {

// Plays the image once onto a transparent canvas of its size and returns the canvas after every
// painted frame. `threaded` runs the painter on its own thread.
inline std::vector<QImage> PlayFrames(clipmint::TGIFImage& image, uint16_t flags, bool threaded) {
    using namespace clipmint;
    auto canvas = std::make_shared<QImage>(image.Width(), image.Height(), QImage::Format_ARGB32);
    canvas->fill(Qt::transparent);
    std::vector<QImage> shots;
    bool ended = false;
    image.PlaybackSpeed = 1000000; // no real waiting
    image.AfterFrameHandler = [&](TGIFPainter&) { shots.push_back(canvas->copy()); };
    image.PaintEndHandler = [&](TGIFPainter&) { ended = true; };
    if (threaded)
        flags |= dfThreaded;
    if (const auto painter =
            StartPainter(image, canvas, flags, {0, 0, image.Width(), image.Height()}).lock()) {
        painter->StartPlayback();
        EXPECT_TRUE(ServeUntil([&] { return DrawingStateOf(image).Painters.empty(); }));
    }
    EXPECT_TRUE(ended);
    image.AfterFrameHandler = nullptr;
    image.PaintEndHandler = nullptr;
    return shots;
}

} // namespace gifqttest
