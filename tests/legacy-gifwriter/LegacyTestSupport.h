#pragma once
// Helpers of the legacy writer's suites: small pictures, a frame list filled from them, the bytes a
// save produces, and the save as the frame-by-frame insertion it must equal.
#include "legacy-gifwriter/FrameInserter.h"
#include "legacy-gifwriter/LoopCount.h"
#include "legacy-gifwriter/MultiImageIO.h"
#include "legacy-gifwriter/MultiImageView.h"
#include "legacy-gifwriter/SingleFrameWriter.h"
#include "platform/core/Stream.h"
#include "platform/imaging/ImageBitmap.h"
#include "tests/support/TestImages.h"

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

namespace legacytest {

using Bytes = std::vector<uint8_t>;
using clipmint::TBGR;
using clipmint::TImageBitmap;

inline constexpr TBGR kRed{0, 0, 255}, kBlue{255, 0, 0}, kGreen{0, 255, 0}, kWhite{255, 255, 255}, kBlack{};

// A 24-bit picture from rows of colours.
inline TImageBitmap Picture(std::initializer_list<std::initializer_list<TBGR>> rows) {
    TImageBitmap b;
    b.Allocate(static_cast<int>(rows.begin()->size()), static_cast<int>(rows.size()),
               clipmint::TIEPixelFormat::ie24RGB);
    int y = 0;
    for (const auto& row : rows) {
        int x = 0;
        for (const TBGR& c : row)
            b.SetPixel(x++, y, c);
        ++y;
    }
    return b;
}

// Frame i of a moving test animation: a photo-like background with a block that moves, and with
// alpha a transparent band in it.
inline TImageBitmap AnimationFrame(int i, int w, int h, bool alpha, int colors = 0) {
    TImageBitmap b = testsupport::MakePicture(testsupport::Picture::PhotoLike, w, h, 7);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            TBGR c = b.Pixel(x, y);
            if (colors > 0) // a few colours only: the exact palette holds them
                c = TBGR{static_cast<uint8_t>(((x / 4 + i) % colors) * 255 / colors),
                         static_cast<uint8_t>((y / 4 % colors) * 255 / colors), 40};
            const int bx = (i * 3) % std::max(1, w - 8), by = (i * 2) % std::max(1, h - 6);
            if (x >= bx && x < bx + 8 && y >= by && y < by + 6)
                c = TBGR{static_cast<uint8_t>(i * 37), 200, static_cast<uint8_t>(255 - i * 11)};
            b.SetPixel(x, y, c);
        }
    if (alpha) {
        b.EnsureAlphaChannel();
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                if ((x + y + i) % 7 == 0)
                    b.SetAlpha(x, y, 0);
    }
    return b;
}

// Appends a frame with its parameters set by `set`.
inline void Append(clipmint::legacy::TMultiImageView& list, const TImageBitmap& b,
                   const std::function<void(clipmint::legacy::TIOParams&)>& set = {}) {
    const int i = list.AppendEmptyImage();
    list.PutImage(i, b);
    if (set)
        set(list.ImageParams(i));
}

// The save as the frames were first written: the first frame, then each later one inserted into the
// GIF so far, then (withLoop) the loop patch.
inline Bytes SaveByInsertion(clipmint::legacy::TMultiImageView& list, bool withLoop) {
    using namespace clipmint::legacy;
    clipmint::TMemoryStream s;
    bool abort = false;
    const TWriteProgress progress{nullptr, nullptr, &abort};
    TImageBitmap work;
    for (int i = 0; !abort && i < list.ImageTotal(); ++i) {
        TIOParams& p = list.ImageParams(i);
        p.GifPosition = i;
        s.SetPosition(0);
        list.GetImage(i, work);
        if (work.HasAlphaChannel() && work.AlphaAllOpaque())
            work.RemoveAlphaChannel();
        if (i == 0)
            WriteSingleFrameGIF(s, work, p, progress);
        else
            InsertGIFFrame(s, work, p, progress);
    }
    if (!withLoop)
        return s.Bytes();
    clipmint::TMemoryStream patched;
    s.SetPosition(0);
    if (!PatchGIFLoopCount(s, patched, 0, 0, 0))
        return s.Bytes();
    return patched.Bytes();
}

// A one-frame GIF of a 2 x 1 red-blue picture at 2 bits: 13 + 12 bytes of header and table, the
// control block at 25, the image at 33 to 47, the comment extension and trailer at 48.
inline Bytes OneFrame(const std::string& header = "GIF89a") {
    using namespace clipmint::legacy;
    clipmint::TMemoryStream s;
    bool abort = false;
    TIOParams p;
    p.BitsPerSample = 2;
    p.GifHeaderText = header;
    WriteSingleFrameGIF(s, Picture({{kRed, kBlue}}), p, TWriteProgress{nullptr, nullptr, &abort});
    return s.Bytes();
}

// b with piece inserted at offset at.
inline Bytes Splice(Bytes b, size_t at, const Bytes& piece) {
    b.insert(b.begin() + static_cast<long>(at), piece.begin(), piece.end());
    return b;
}

inline Bytes SaveToStream(clipmint::legacy::TMultiImageView& list) {
    clipmint::TMemoryStream s;
    list.MultiIO().SaveFramesToGIFStream(s);
    return s.Bytes();
}

inline Bytes ToBytes(const std::string& s) {
    return Bytes(s.begin(), s.end());
}

} // namespace legacytest
