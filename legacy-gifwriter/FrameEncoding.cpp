/*
 * Turns a bitmap into the blocks of one GIF frame. TPreparedFrame's constructor settles the bits
 * per pixel, the count of usable indexes and the bitmap to index, which is either the source or a
 * 24-bit copy. BuildIndexes then fills the colour table and one index per pixel, either by a
 * two-colour rule or through the palette quantizer. The remaining methods read that state to emit
 * the graphic control extension, image descriptor, colour table and LZW data through a TBlockSink.
 * EncodeInsertedFrame shows the order the calls need.
 */
#include "legacy-gifwriter/FrameEncoding.h"

#include <cstdint>
#include <cstdlib>

#include "legacy-gifwriter/StrictStream.h"

namespace clipmint::legacy {

namespace {

// The weights sum to 1000, so the result is 1000 times a 0 to 255 brightness; white gives 255000.
int Luma(TBGR c) {
    return c.r * 299 + c.g * 587 + c.b * 114;
}

// The first three distinct colours of a picture (stops at the third).
std::vector<TBGR> FirstColors(const TImageBitmap& b, size_t limit) {
    std::vector<TBGR> found;
    for (int y = 0; y < b.Height(); ++y)
        for (int x = 0; x < b.Width(); ++x) {
            const TBGR c = b.Pixel(x, y);
            bool known = false;
            for (const TBGR& f : found)
                known = known || f == c;
            if (!known) {
                found.push_back(c);
                if (found.size() >= limit)
                    return found;
            }
        }
    return found;
}

void CheckCoordinate(int64_t v, const char* what) {
    if (v < 0 || v > kMaxGifCoordinate)
        throw ELegacyGIFError(std::string("The frame's ") + what + " does not fit a GIF file (0 to 65535)");
}

} // namespace

void TBlockSink::Put(const void* data, int64_t count) {
    // Strict sinks leave a short write to WriteBuffer. On checked sinks, a short Write sets the
    // abort flag and later bytes are still written.
    if (checked_ == nullptr) {
        stream_.WriteBuffer(data, count);
    } else if (stream_.Write(data, count) < count) {
        checked_->SetAborted();
    }
}

void TBlockSink::PutWord(int32_t v) {
    // For example, 300 gives the bytes 0x2C, 0x01.
    const uint8_t b[2] = {static_cast<uint8_t>(v & 0xFF), static_cast<uint8_t>((v >> 8) & 0xFF)};
    Put(b, 2);
}

int NearestPaletteEntry(const TBGR* palette, int count, TBGR c) {
    int best = 0;
    // This is above the largest city-block distance, 3 × 255 = 765, so the first entry is always
    // taken; with count 0 the result is 0.
    int bestDistance = 1000;
    for (int i = 0; i < count; ++i) {
        const int d =
            std::abs(palette[i].r - c.r) + std::abs(palette[i].g - c.g) + std::abs(palette[i].b - c.b);
        if (d < bestDistance) {
            bestDistance = d;
            best = i;
        }
    }
    return best;
}

TPreparedFrame::TPreparedFrame(const TImageBitmap& bitmap, TIOParams& params, bool forInsert)
    : params_(params), width_(bitmap.Width()), height_(bitmap.Height()) {
    if (params.BitsPerSample > 8)
        params.BitsPerSample = 8;
    // For example, BitsPerSample 12 becomes 8 here and in params, while 0 stays 0 in params but is
    // used as 1.
    bits_ = params.BitsPerSample < 1 ? 1 : params.BitsPerSample;
    hasAlpha_ = bitmap.HasAlphaChannel();

    encoder_ = EncoderOf(params);
    if (encoder_ == nullptr)
        throw ELegacyGIFError("No GIF image-data encoder is installed");
    CheckCoordinate(params.GifLeft, "left position");
    CheckCoordinate(params.GifTop, "top position");
    CheckCoordinate(width_, "width");
    CheckCoordinate(height_, "height");

    work_ = &bitmap;
    if (bits_ == 1) {
        const std::vector<TBGR> colors = FirstColors(bitmap, 3);
        // With exactly two colours, the darker by Luma becomes index 0. With one colour, or three
        // or more found, an insert moves to 8 bits; otherwise the luma threshold in BuildIndexes
        // decides.
        if (colors.size() == 2) {
            mono_ = true;
            monoDark_ = Luma(colors[1]) < Luma(colors[0]) ? colors[1] : colors[0];
        } else if (forInsert) {
            bits_ = 8;
        } else {
            mono_ = true;
        }
    }
    n_ = 1 << bits_;
    // With an alpha plane, the top index is kept for transparency: 8 bits give n_ = 255 colours,
    // with index 255 transparent.
    if (hasAlpha_) {
        --n_;
        params.GifTransparent = true;
    }
    // Mono frames are indexed from the source bitmap directly and need no conversion.
    if (mono_)
        return;
    bool toTrueColor = bitmap.PixelFormat() == TIEPixelFormat::ie32RGB;
    if (bitmap.PixelFormat() == TIEPixelFormat::ie8p) {
        // A paletted picture keeps its own indexes only when they all fit the table.
        for (int y = 0; y < height_ && !toTrueColor; ++y) {
            const uint8_t* row = bitmap.ScanLine(y);
            for (int x = 0; x < width_; ++x)
                if (row[x] >= n_) {
                    toTrueColor = true;
                    break;
                }
        }
    }
    // 32-bit bitmaps, and paletted ones holding an index of n_ or more, are indexed from a 24-bit
    // copy; 24-bit bitmaps are used as they are.
    if (toTrueColor) {
        converted_.emplace(bitmap);
        converted_->ConvertTo(TIEPixelFormat::ie24RGB);
        work_ = &*converted_;
    }
}

void TPreparedFrame::BuildIndexes() {
    indexes_.assign(static_cast<size_t>(width_) * static_cast<size_t>(height_), 0);
    palette_.fill(TBGR{});
    const TImageBitmap& frame = *work_;
    if (mono_) {
        palette_[0] = TBGR{0, 0, 0};
        palette_[1] = TBGR{255, 255, 255};
        for (int y = 0; y < height_; ++y)
            for (int x = 0; x < width_; ++x) {
                const TBGR c = frame.Pixel(x, y);
                // When a dark colour is known, only that exact colour is black. Otherwise a pixel
                // is white from Luma 128000 up, that is, brightness 128.
                const bool white = monoDark_ ? !(c == *monoDark_) : Luma(c) >= 128 * 1000;
                indexes_[static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x)] =
                    white ? 1 : 0;
            }
        return;
    }
    quantizer_ = std::make_unique<TPaletteQuantizer>(frame, palette_.data(), 255, n_);
    const bool paletted = frame.PixelFormat() == TIEPixelFormat::ie8p;
    // A frame repeats its colours (flat areas, and after the first frame the black of every unchanged
    // pixel): a pixel of its left neighbour's colour takes the same index, and each colour's index is
    // searched once.
    TColorIndexCache lookup(*quantizer_);
    for (int y = 0; y < height_; ++y) {
        const uint8_t* row = frame.ScanLine(y);
        const uint8_t* alpha = hasAlpha_ ? work_->AlphaScanLine(y) : nullptr;
        uint8_t* out = indexes_.data() + static_cast<size_t>(y) * static_cast<size_t>(width_);
        uint32_t leftColour = UINT32_MAX; // no colour has all 32 bits set
        uint8_t leftIndex = 0;
        for (int x = 0; x < width_; ++x) {
            // Any pixel that is not fully opaque takes the reserved transparent index n_.
            if (alpha != nullptr && alpha[x] < 255) {
                out[x] = static_cast<uint8_t>(n_);
            } else if (paletted) {
                // A paletted work bitmap kept its own indexes, all below n_ as the constructor
                // checked.
                out[x] = row[x];
            } else {
                const uint8_t* p = row + 3 * static_cast<size_t>(x);
                // Packs the three bytes with the first as the lowest, giving a value of at most 24
                // bits that never equals the row's starting leftColour.
                const uint32_t colour = uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16;
                if (colour != leftColour) {
                    leftColour = colour;
                    leftIndex = static_cast<uint8_t>(lookup.IndexOfColor(TBGR{p[0], p[1], p[2]}));
                }
                out[x] = leftIndex;
            }
        }
    }
}

uint8_t TPreparedFrame::LookupIndex(TBGR c, bool* absent) const {
    // Only the quantizer path can report a colour as absent; the other paths leave absent as the
    // caller set it.
    if (!mono_ && work_->PixelFormat() == TIEPixelFormat::ie24RGB) {
        const int i = quantizer_->IndexOfColor(c);
        if (absent != nullptr)
            *absent = i < 0;
        return static_cast<uint8_t>(i);
    }
    // Paletted and mono frames use the nearest of the first n_ table entries.
    return static_cast<uint8_t>(NearestPaletteEntry(palette_.data(), n_, c));
}

uint8_t TPreparedFrame::TransparentIndex() {
    if (hasAlpha_)
        return static_cast<uint8_t>(n_);
    // Needs BuildIndexes first, which creates quantizer_ for non-mono frames. For mono frames
    // absent stays false, so the null quantizer_ is not read below.
    bool absent = false;
    const uint8_t index = LookupIndex(params_.GifTransparentColor, &absent);
    // A colour the exact palette lacks is written as 255; where 255 is one of the frame's own colours,
    // transparency would hide those pixels while none of them needs it.
    if (absent && quantizer_->MadeCount() > 255)
        params_.GifTransparent = false;
    return index;
}

uint8_t TPreparedFrame::BackgroundIndex() const {
    return LookupIndex(params_.GifBackground, nullptr);
}

void TPreparedFrame::PutColorTable(TBlockSink& out) const {
    // Holds 3 << bits bytes, for example 48 for 4 bits. Entries from n_ on, including a reserved
    // transparent slot, stay zero.
    std::vector<uint8_t> table(static_cast<size_t>(3) << bits_, 0);
    for (int i = 0; i < n_; ++i) {
        table[3 * static_cast<size_t>(i)] = palette_[static_cast<size_t>(i)].r;
        table[3 * static_cast<size_t>(i) + 1] = palette_[static_cast<size_t>(i)].g;
        table[3 * static_cast<size_t>(i) + 2] = palette_[static_cast<size_t>(i)].b;
    }
    out.Put(table.data(), static_cast<int64_t>(table.size()));
}

void TPreparedFrame::PutGraphicControl(TBlockSink& out, uint8_t transparentIndex) const {
    // The extension introducer, the graphic control label and its block size of 4.
    const uint8_t head[3] = {0x21, 0xF9, 0x04};
    out.Put(head, 3);
    // Bit 0 is the transparency flag and bits 2 and up hold the disposal: disposal 2 with
    // transparency gives 0x09.
    out.PutByte(static_cast<uint8_t>((params_.GifTransparent ? 1 : 0) | (params_.GifDisposal << 2)));
    out.PutWord(params_.GifDelay);
    out.PutByte(transparentIndex);
    // Block terminator.
    out.PutByte(0x00);
}

void TPreparedFrame::PutDescriptor(TBlockSink& out, bool withLocalTable) const {
    out.PutByte(0x2C);
    out.PutWord(params_.GifLeft);
    out.PutWord(params_.GifTop);
    out.PutWord(width_);
    out.PutWord(height_);
    uint8_t packed = params_.GifInterlaced ? 0x40 : 0x00;
    if (withLocalTable)
        packed = static_cast<uint8_t>(packed | 0x80 | (bits_ - 1));
    out.PutByte(packed);
}

void TPreparedFrame::EncodePixels(TBlockSink& out) const {
    // The encoder writes to the stream itself, not through Put, so on a checked sink its short
    // writes do not set the abort flag.
    if (out.Strict()) {
        TStrictStream strict(out.Stream());
        encoder_(strict, height_, width_, params_.GifInterlaced, indexes_.data(), bits_);
    } else {
        encoder_(out.Stream(), height_, width_, params_.GifInterlaced, indexes_.data(), bits_);
    }
}

void EncodeInsertedFrame(TBlockSink& out, TPreparedFrame& frame) {
    // BuildIndexes must precede TransparentIndex, which reads the quantizer. TransparentIndex must
    // precede PutGraphicControl, since it may clear GifTransparent.
    frame.BuildIndexes();
    const uint8_t transparent = frame.TransparentIndex();
    frame.PutGraphicControl(out, transparent);
    frame.PutDescriptor(out, true);
    frame.PutColorTable(out);
    frame.EncodePixels(out);
}

} // namespace clipmint::legacy
