#include "gifcodec/GifFrame.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <span>

#include "gifcodec/ColorReduction.h"
#include "gifcodec/GifError.h"
#include "gifcodec/GifImage.h"
#include "gifcodec/Interlace.h"
#include "gifcodec/LzwDecoder.h"
#include "gifcodec/LzwEncoder.h"
#include "gifcodec/RleEncoder.h"
#include "gifcodec/StreamPrimitives.h"
#include "platform/core/Exceptions.h"
#include "platform/core/Numeric.h"

namespace clipmint {

namespace {

void CheckFrameValue(int v) {
    if (v < 0 || v > kMaxGifDimension)
        RaiseGifError(gifmsg::sDimensionTooLarge);
}

bool IsIndexedFormat(TPixelFormat format) {
    return format == TPixelFormat::pf1bit || format == TPixelFormat::pf4bit || format == TPixelFormat::pf8bit;
}

// Unpacks one row of a 1-, 4- or 8-bit bitmap into one index a pixel.
void UnpackRow(const uint8_t* src, uint8_t* dst, int width, int bits) {
    switch (bits) {
    case 8:
        std::memcpy(dst, src, static_cast<size_t>(width));
        break;
    case 4:
        for (int x = 0; x < width; ++x)
            dst[x] = (x & 1) ? (src[x >> 1] & 0x0F) : (src[x >> 1] >> 4);
        break;
    default:
        for (int x = 0; x < width; ++x)
            dst[x] = (src[x >> 3] >> (7 - (x & 7))) & 1;
        break;
    }
}

} // namespace

TGIFSubImage::TGIFSubImage(TGIFImage* image)
    : TGIFItem(image), localColorMap_(std::make_unique<TGIFLocalColorMap>(this)),
      extensions_(std::make_unique<TGIFExtensionList>(image)) {}

TGIFSubImage::~TGIFSubImage() {
    // The extensions go first: a graphic control extension updates this frame as it is freed.
    extensions_->ClearItems();
}

bool TGIFSubImage::IsEmpty() const {
    return pixels_.empty() || FrameHeight() == 0 || FrameWidth() == 0;
}

TGIFColorMap& TGIFSubImage::EffectiveColorMap() {
    if (localColorMap_->Count() > 0)
        return *localColorMap_;
    if (TGIFImage* image = OwnerImage(); image && image->GlobalColorMap().Count() != 0)
        return image->GlobalColorMap();
    return *localColorMap_;
}

uint8_t TGIFSubImage::RequiredVersion() const {
    return (localColorMap_->Sorted() || extensions_->ItemCount() > 0) ? 2 : 1;
}

uint8_t TGIFSubImage::PixelAt(int x, int y) {
    if (x < 0 || x >= FrameWidth())
        RaiseGifError(gifmsg::sBadPixelCoordinates);
    return FrameRow(y)[x];
}

uint8_t* TGIFSubImage::FrameRow(int y) {
    if (y < 0 || y >= FrameHeight())
        RaiseGifError(gifmsg::sBadPixelCoordinates);
    EnsurePixels();
    return pixels_.data() + static_cast<size_t>(y) * static_cast<size_t>(FrameWidth());
}

void TGIFSubImage::EnsurePixels() {
    if (pixels_.empty())
        AllocatePixels();
    if (pixels_.empty())
        RaiseGifError(gifmsg::sEmptyImage);
}

void TGIFSubImage::AllocatePixels() {
    ReleasePixels();
    const uint64_t n = uint64_t{descriptor_.Width} * descriptor_.Height;
    if (n > kMaxFramePixels)
        throw EOutOfRange("Frame of " + std::to_string(descriptor_.Width) + " x " +
                          std::to_string(descriptor_.Height) + " pixels is too large");
    pixels_.assign(static_cast<size_t>(n), 0);
}

void TGIFSubImage::ReleasePixels() {
    pixels_.clear();
    pixels_.shrink_to_fit();
}

void TGIFSubImage::ReplacePixels(std::vector<uint8_t> pixels) {
    if (pixels.size() != uint64_t{descriptor_.Width} * descriptor_.Height)
        RaiseGifError(gifmsg::sInvalidImageDimensions);
    pixels_ = std::move(pixels);
}

void TGIFSubImage::CreateCachedBitmap() {
    DropCachedBitmap();
    cachedBitmap_ = std::make_unique<TBitmap>();
}

void TGIFSubImage::ResetFrame() {
    extensions_->ClearItems();
    localColorMap_->EmptyTable();
    ReleasePixels();
    ApplyFrameBounds(FrameLeft(), FrameTop(), FrameWidth(), 0);
    ApplyFrameBounds(FrameLeft(), FrameTop(), 0, 0);
    hasTransparency_ = false;
    graphicControl_ = nullptr;
    DropCachedBitmap();
    DropMask();
}

void TGIFSubImage::ApplyFrameBounds(int left, int top, int width, int height) {
    for (int v : {left, top, width, height, left + width, top + height})
        CheckFrameValue(v);
    if (uint64_t{static_cast<uint32_t>(width)} * static_cast<uint32_t>(height) > kMaxFramePixels)
        throw EOutOfRange("Frame of " + std::to_string(width) + " x " + std::to_string(height) +
                          " pixels is too large");
    const bool changed = width != FrameWidth() || height != FrameHeight();
    descriptor_.Left = static_cast<uint16_t>(left);
    descriptor_.Top = static_cast<uint16_t>(top);
    descriptor_.Width = static_cast<uint16_t>(width);
    descriptor_.Height = static_cast<uint16_t>(height);
    if (changed) {
        DropCachedBitmap();
        DropMask();
        ReleasePixels();
        AllocatePixels();
    }
    TGIFImage* image = OwnerImage();
    if (!image)
        return;
    bool warned = false;
    if (image->Width() < left + width) {
        if (image->Width() > 0) {
            ReportWarning(1, gifmsg::sScreenBadWidth);
            warned = true;
        }
        image->SetWidth(left + width);
    }
    if (image->Height() < top + height) {
        if (image->Height() > 0) {
            ReportWarning(1, gifmsg::sScreenBadHeight);
            warned = true;
        }
        image->SetHeight(top + height);
    }
    if (warned)
        ReportWarning(1, gifmsg::sBadDimension);
}

void TGIFSubImage::Progress(TProgressStage stage, uint8_t percent) {
    if (TGIFImage* image = OwnerImage())
        image->Progress(this, stage, percent, false, gifmsg::sProgressConverting);
}

// ---- import ----

void TGIFSubImage::ImportGraphic(const TGIFSubImage& source) {
    if (&source == this)
        return;
    ResetFrame();
    if (source.IsEmpty())
        return;
    descriptor_ = source.descriptor_;
    hasTransparency_ = source.hasTransparency_;
    AllocatePixels();
    std::copy(source.pixels_.begin(), source.pixels_.end(), pixels_.begin());
    localColorMap_->Assign(*source.localColorMap_);
    if (source.extensions_->ItemCount() > 0) {
        // Re-created from their bytes, so that every extension belongs to this frame.
        TMemoryStream ms;
        source.extensions_->SaveToStream(ms);
        ms.SetPosition(0);
        extensions_->LoadFromStream(ms, *this);
    }
    if (source.HasCachedBitmap())
        cachedBitmap_ = std::make_unique<TBitmap>(*source.cachedBitmap_);
}

void TGIFSubImage::ImportGraphic(const TBitmap& source) {
    // The palette made from the old table goes first: the table's change notification then finds
    // nothing to drop and leaves alone the bitmap the import reads.
    cachedPalette_.clear();
    ResetFrame();
    if (source.Empty())
        return;
    SetFrameWidth(source.Width());
    SetFrameHeight(source.Height());
    // Bitmaps of more than 8 bits are reduced by the image's settings; plTrueColor keeps their exact
    // colours, and more than a table holds then raises "Color table overflow". The source (or its
    // reduction) is read where it lies: a frame keeps no copy of it after the import (a movie's frames
    // would otherwise hold every picture twice), and rendering makes the bitmap again when asked.
    std::unique_ptr<TBitmap> reduced;
    if (!IsIndexedFormat(source.PixelFormat())) {
        try {
            const TGIFImage* image = OwnerImage();
            reduced = QuantizeBitmap(source, image ? image->PaletteMethod : uint8_t{plWeb216},
                                     image ? image->DitherKind : uint8_t{dtClosest},
                                     image ? image->QuantizeDepth : kMaxQuantizeDepth, nullptr);
        } catch (...) {
            Progress(TProgressStage::psEnding, 0);
            throw;
        }
    }
    const TBitmap& imported = reduced ? *reduced : source;
    AllocatePixels();
    Progress(TProgressStage::psStarting, 0);
    try {
        // An unknown method or dither kind leaves the reduced bitmap empty: its first row raises.
        if (IsIndexedFormat(imported.PixelFormat())) {
            ImportIndexed(imported);
        } else {
            reduced->SetPixelFormat(TPixelFormat::pf24bit);
            ImportTrueColor(*reduced);
        }
        if (source.Transparent())
            ApplyTransparencyMask(source.MaskBitmap());
    } catch (...) {
        Progress(TProgressStage::psEnding, 0);
        throw;
    }
    Progress(TProgressStage::psEnding, 100);
}

void TGIFSubImage::ImportIndexed(const TBitmap& bitmap) {
    const TPalette& own = bitmap.Palette();
    localColorMap_->LoadFromPalette(own.empty() ? TBitmap::DefaultPalette(bitmap.PixelFormat()) : own);
    const int count = localColorMap_->Count();
    const int height = FrameHeight(), width = FrameWidth();
    for (int row = 0; row < height; ++row) {
        if (row % 32 == 0)
            Progress(TProgressStage::psRunning, static_cast<uint8_t>(MulDiv(row, 100, height)));
        uint8_t* dst = FrameRow(row);
        UnpackRow(bitmap.ScanLine(row), dst, width, bitmap.BitsPerPixel());
        // An index the table does not hold would be sorted and written as garbage: refuse it here.
        for (int x = 0; x < width; ++x)
            if (dst[x] >= count)
                RaiseGifError(gifmsg::sInvalidColor);
    }
}

void TGIFSubImage::ImportTrueColor(const TBitmap& bitmap) {
    struct Slot {
        uint32_t Key = 0;
        int Index = -1;
    };
    std::array<Slot, 8> cache{};
    int last = 0;
    const int height = FrameHeight(), width = FrameWidth();
    for (int row = 0; row < height; ++row) {
        if (row % 32 == 0)
            Progress(TProgressStage::psRunning, static_cast<uint8_t>(MulDiv(row, 100, height)));
        const uint8_t* src = bitmap.ScanLine(row);
        uint8_t* dst = FrameRow(row);
        for (int x = 0; x < width; ++x, src += 3) {
            const uint32_t key = src[0] | (uint32_t{src[1]} << 8) | (uint32_t{src[2]} << 16);
            int index = -1;
            int s = last;
            for (int seen = 0; seen < 8; ++seen) {
                if (cache[static_cast<size_t>(s)].Index < 0)
                    break;
                if (cache[static_cast<size_t>(s)].Key == key) {
                    index = cache[static_cast<size_t>(s)].Index;
                    last = s;
                    break;
                }
                s = (s + 7) % 8;
            }
            if (index < 0) {
                index = localColorMap_->AppendUniqueColor(RGBColor(src[2], src[1], src[0]));
                last = (last + 1) % 8;
                cache[static_cast<size_t>(last)] = {key, index};
            }
            dst[x] = static_cast<uint8_t>(index);
        }
    }
}

void TGIFSubImage::ApplyTransparencyMask(const TBitmap& mask) {
    if (mask.Empty())
        return;
    localColorMap_->SortAndTrim();
    const int count = localColorMap_->Count();
    if (count == 0 || count == kMaxColors)
        return;
    const int index = localColorMap_->AppendColor(clBlack);
    TBitmap values(mask);
    values.SetPixelFormat(TPixelFormat::pf8bit);
    bool any = false;
    const int rows = std::min(FrameHeight(), values.Height()), cols = std::min(FrameWidth(), values.Width());
    for (int y = 0; y < rows; ++y) {
        const uint8_t* m = values.ScanLine(y);
        uint8_t* dst = FrameRow(y);
        for (int x = 0; x < cols; ++x)
            if (m[x] != 0) {
                dst[x] = static_cast<uint8_t>(index);
                any = true;
            }
    }
    if (!any) {
        localColorMap_->DeleteColor(index);
        return;
    }
    auto gce = std::make_unique<TGIFGraphicControlExtension>(*this);
    gce->SetTransparentFlag(true);
    gce->SetTransparentIndex(static_cast<uint8_t>(index));
    extensions_->AppendItem(std::move(gce));
}

// ---- writing and reading ----

void TGIFSubImage::PrepareDescriptor() {
    if (localColorMap_->Count() > 0) {
        uint8_t flags = 0x80;
        if (localColorMap_->Sorted())
            flags |= 0x20;
        flags |= static_cast<uint8_t>((FrameBitsPerPixel() - 1) & 7);
        descriptor_.Flags = flags;
    } else {
        descriptor_.Flags &= 0x58;
    }
}

void TGIFSubImage::SaveToStream(TStream& stream) {
    SaveToStream(stream, -1);
}

void TGIFSubImage::SaveToStream(TStream& stream, int imageBits) {
    if (IsEmpty()) {
        SaveEmpty(stream);
        return;
    }
    extensions_->SaveToStream(stream);
    PrepareDescriptor();
    uint8_t d[10];
    d[0] = 0x2C;
    PutLE16(d + 1, descriptor_.Left);
    PutLE16(d + 3, descriptor_.Top);
    PutLE16(d + 5, descriptor_.Width);
    PutLE16(d + 7, descriptor_.Height);
    d[9] = descriptor_.Flags;
    stream.WriteBuffer(d, 10);
    localColorMap_->WriteTable(stream);
    EncodePixels(stream, imageBits);
}

// An empty frame (a side of zero, or blocks with no image after them at the end of a file) shows
// nothing and takes no time: the painter passes over it together with its delay. So it is written as
// its blocks without an image, and without its graphic control blocks, so that the file plays as the
// image does: an image written for it would take time in every player, and a graphic control block
// written alone would give its delay and transparency to the next frame's image.
void TGIFSubImage::SaveEmpty(TStream& stream) {
    for (int i = 0; i < extensions_->ItemCount(); ++i) {
        TGIFExtension& ext = extensions_->ExtensionAt(i);
        if (!dynamic_cast<TGIFGraphicControlExtension*>(&ext))
            ext.SaveToStream(stream);
    }
}

void TGIFSubImage::EncodePixels(TStream& stream, int imageBits) {
    int bits, colors;
    if (localColorMap_->Count() > 0) {
        bits = FrameBitsPerPixel();
        colors = localColorMap_->Count();
    } else {
        bits = imageBits >= 0 ? imageBits : OwnerImage() ? OwnerImage()->MaxBitsPerPixel() : 0;
        colors = 1 << std::max(bits, 0);
    }
    std::unique_ptr<TGIFEncoder> encoder;
    if (OwnerImage() && OwnerImage()->EncoderKind == ekRunLength)
        encoder = std::make_unique<TRLEEncoder>();
    else
        encoder = std::make_unique<TLZWEncoder>();
    encoder->OnWarning = [this](int severity, const std::string& text) {
        ReportWarning(static_cast<uint8_t>(severity), text);
    };
    encoder->EncodeImage(stream, static_cast<uint8_t>(bits), FrameWidth(), FrameHeight(), IsInterlaced(),
                         std::span<const uint8_t>(pixels_.data(), pixels_.size()), colors);
}

void TGIFSubImage::LoadFromStream(TStream& stream) {
    LoadFromStream(stream, kMaxImagePixels);
}

void TGIFSubImage::LoadFromStream(TStream& stream, uint64_t pixelBudget) {
    ResetFrame();
    extensions_->LoadFromStream(stream, *this);
    uint8_t b = 0;
    if (!TryGetByte(stream, b))
        return;
    stream.Seek(-1, TSeekOrigin::soCurrent);
    // Only an image separator starts an image; any other byte (the trailer, padding, or whatever an
    // extension reader stopped at) ends the frame here, so that no garbage is taken for a descriptor.
    if (b != 0x2C)
        return;
    uint8_t d[10];
    ReadExactly(stream, d, 10);
    descriptor_.Separator = d[0];
    descriptor_.Left = GetLE16(d + 1);
    descriptor_.Top = GetLE16(d + 3);
    descriptor_.Width = GetLE16(d + 5);
    descriptor_.Height = GetLE16(d + 7);
    descriptor_.Flags = d[9];
    if (descriptor_.Width == 0 || descriptor_.Height == 0) {
        // A frame with a zero side holds no pixels, and its data are passed over. (Giving it the
        // screen's size instead would let a few hundred kilobytes of data fill a billion pixels.)
        descriptor_.Width = 0;
        descriptor_.Height = 0;
        ReportWarning(1, gifmsg::sBadDimension);
    }
    if (uint64_t{descriptor_.Width} * descriptor_.Height > pixelBudget)
        RaiseGifError(gifmsg::sImageTooLarge);
    if (descriptor_.Flags & 0x80)
        localColorMap_->ReadTable(stream, 2 << (descriptor_.Flags & 7));
    DecodePixels(stream);
}

void TGIFSubImage::DecodePixels(TStream& stream) {
    ReleasePixels();
    const int64_t count = int64_t{descriptor_.Width} * descriptor_.Height;
    if (static_cast<uint64_t>(count) > kMaxFramePixels)
        throw EOutOfRange("Frame of " + std::to_string(descriptor_.Width) + " x " +
                          std::to_string(descriptor_.Height) + " pixels is too large");
    TLZWDecoder decoder;
    decoder.OnWarning = [this](int severity, const std::string& text) {
        ReportWarning(static_cast<uint8_t>(severity), text);
    };
    std::vector<uint8_t> decoded;
    if (decoder.DecodeSequence(stream, count, decoded) < count)
        RaiseGifError(gifmsg::sOutOfData);
    if (IsInterlaced() && count > 0)
        DeinterlaceRows(decoded.data(), FrameWidth(), FrameHeight());
    pixels_ = std::move(decoded);
}

} // namespace clipmint
