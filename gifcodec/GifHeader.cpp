/*
 * Reads and writes the parts of a GIF file around the frames: the six-byte signature, the
 * seven-byte logical screen descriptor with its optional global colour table, and the one-byte
 * trailer. The header keeps the screen fields and owns the global colour map. SaveToStream runs
 * PrepareDescriptor before writing, so ScreenFlags always reflects the current table and the owner
 * image rather than what was last read.
 */
#include "gifcodec/GifHeader.h"

#include <cctype>

#include "gifcodec/GifError.h"
#include "gifcodec/GifImage.h"
#include "gifcodec/StreamPrimitives.h"

namespace clipmint {

namespace {
// Only the first three bytes are checked, case-insensitively; the version bytes that follow are
// accepted whatever they hold.
bool StartsWithGIF(const uint8_t sig[6]) {
    return std::toupper(sig[0]) == 'G' && std::toupper(sig[1]) == 'I' && std::toupper(sig[2]) == 'F';
}
} // namespace

TGIFHeader::TGIFHeader(TGIFImage* image)
    : TGIFItem(image), globalColorMap_(std::make_unique<TGIFGlobalColorMap>(this)) {
    ResetHeader();
}

void TGIFHeader::ResetHeader() {
    globalColorMap_->EmptyTable();
    LogicalScreenWidth = 0;
    LogicalScreenHeight = 0;
    ScreenFlags = 0;
    BackgroundIndex = 0;
    PixelAspect = 0;
}

void TGIFHeader::Assign(const TGIFHeader& source) {
    if (&source == this)
        return;
    globalColorMap_->Assign(source.GlobalColorMap());
    LogicalScreenWidth = source.LogicalScreenWidth;
    LogicalScreenHeight = source.LogicalScreenHeight;
    ScreenFlags = source.ScreenFlags;
    BackgroundIndex = source.BackgroundIndex;
    PixelAspect = source.PixelAspect;
}

// Taking a colour map clears the screen size, flags, background and aspect first, so only the
// table carries over.
void TGIFHeader::Assign(const TGIFColorMap& source) {
    if (&source == globalColorMap_.get())
        return;
    ResetHeader();
    globalColorMap_->Assign(source);
}

void TGIFHeader::PrepareDescriptor() {
    uint8_t flags = 0;
    if (globalColorMap_->Count() > 0) {
        flags = 0x80;
        if (globalColorMap_->Sorted())
            flags |= 0x08;
    }
    // The header's own values are used only without an owner image; with one, the resolution and
    // bit depth come from the image across all frames.
    int resolution = ScreenColorResolution();
    int bits = ScreenBitsPerPixel();
    if (TGIFImage* image = OwnerImage()) {
        resolution = image->MaxColorResolution();
        bits = image->MaxBitsPerPixel();
    }
    // The size field says how many entries follow the descriptor, so with a global table it is that
    // table's own size; the frames' larger local tables are written with the frames.
    if (globalColorMap_->Count() > 0)
        bits = ScreenBitsPerPixel();
    // Flags layout: 0x80 global table present, 0x08 sorted, bits 4–6 resolution, bits 0–2 size
    // minus one; a 256-entry table gives 8 bits and writes 7.
    flags |= static_cast<uint8_t>((static_cast<unsigned>(resolution) << 4) & 0x70);
    flags |= static_cast<uint8_t>(static_cast<unsigned>(bits - 1) & 0x07);
    ScreenFlags = flags;
}

uint8_t TGIFHeader::RequiredVersion() const {
    return (globalColorMap_->Sorted() || PixelAspect != 0) ? 2 : 1;
}

TColor TGIFHeader::ScreenBackgroundColor() {
    return globalColorMap_->ColorAt(BackgroundIndex);
}

void TGIFHeader::SaveToStream(TStream& stream) {
    const uint8_t version = OwnerImage() ? OwnerImage()->RequiredVersion() : 0;
    // A header without an owner image gets version 0 and cannot be saved.
    if (version == 0)
        RaiseGifError(gifmsg::sUnsupportedVersion);
    stream.WriteBuffer(version == 1 ? "GIF87a" : "GIF89a", 6);
    PrepareDescriptor();
    uint8_t d[7];
    PutLE16(d, LogicalScreenWidth);
    PutLE16(d + 2, LogicalScreenHeight);
    d[4] = ScreenFlags;
    d[5] = BackgroundIndex;
    d[6] = PixelAspect;
    stream.WriteBuffer(d, 7);
    if (ScreenFlags & 0x80)
        globalColorMap_->WriteTable(stream);
}

void TGIFHeader::LoadFromStream(TStream& stream) {
    const int64_t start = stream.Position();
    uint8_t sig[6];
    ReadExactly(stream, sig, 6);
    if (!StartsWithGIF(sig)) {
        // When the start holds no signature, one found four bytes further on is accepted too.
        stream.SetPosition(start + 4);
        ReadExactly(stream, sig, 6);
        if (!StartsWithGIF(sig))
            RaiseGifError(gifmsg::sBadSignature);
    }
    uint8_t d[7];
    ReadExactly(stream, d, 7);
    LogicalScreenWidth = GetLE16(d);
    LogicalScreenHeight = GetLE16(d + 2);
    ScreenFlags = d[4];
    BackgroundIndex = d[5];
    PixelAspect = d[6];
    // The size field s gives 2 << s entries: 0 reads 2, 7 reads 256.
    if (ScreenFlags & 0x80)
        globalColorMap_->ReadTable(stream, 2 << (ScreenFlags & 7));
    else
        globalColorMap_->EmptyTable();
}

void TGIFTrailer::SaveToStream(TStream& stream) {
    PutByte(stream, 0x3B);
}

void TGIFTrailer::LoadFromStream(TStream& stream) {
    uint8_t b = 0;
    // An exhausted stream ends silently; any byte other than 0x3B only raises a warning.
    if (TryGetByte(stream, b) && b != 0x3B)
        ReportWarning(1, gifmsg::sInvalidTrailer);
}

} // namespace clipmint
