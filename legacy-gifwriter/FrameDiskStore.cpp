/*
 * Keeps bitmaps in one unlinked temporary file, each as a record at an offset with a reserved
 * capacity: header, palette for paletted bitmaps, pixel rows, then the alpha plane. Put opens the
 * file on first use, writes into a given slot when it is big enough or else appends at end_, and
 * returns the slot. Get reads the record back from a slot, checking the header against the slot's
 * capacity. Clear closes the file, so end_ restarts at 0 and earlier slots no longer refer to
 * anything.
 */
#include "legacy-gifwriter/FrameDiskStore.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <unistd.h>
#include <vector>

#include "platform/core/Exceptions.h"
#include <algorithm>

namespace clipmint::legacy {

namespace {

// A stored bitmap: this header, the palette of a paletted one, the pixels, the alpha plane.
struct TRecordHeader {
    int32_t width = 0;
    int32_t height = 0;
    int32_t format = 0;
    int32_t hasAlpha = 0;
};

// Loops because pwrite may write fewer bytes than asked. EINTR is retried, and a write of zero
// bytes is reported as a full disk.
void WriteAll(int fd, const void* data, size_t count, int64_t offset) {
    const auto* p = static_cast<const uint8_t*>(data);
    while (count > 0) {
        const ssize_t n = ::pwrite(fd, p, count, static_cast<off_t>(offset));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            throw EWriteError(std::string("Cannot write the frame store: ") +
                              std::strerror(n < 0 ? errno : ENOSPC));
        p += n;
        count -= static_cast<size_t>(n);
        offset += n;
    }
}

// Any read that stops short of count, end of file included, raises EReadError.
void ReadAll(int fd, void* data, size_t count, int64_t offset) {
    auto* p = static_cast<uint8_t*>(data);
    while (count > 0) {
        const ssize_t n = ::pread(fd, p, count, static_cast<off_t>(offset));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            throw EReadError();
        p += n;
        count -= static_cast<size_t>(n);
        offset += n;
    }
}

// The bytes a record of this bitmap reserves: header, 3 bytes per palette entry for ie8p, the
// pixels, and one alpha byte per pixel when an alpha plane is present.
int64_t RecordBytes(const TImageBitmap& b) {
    const int64_t pixels = int64_t{b.Width()} * b.Height();
    return static_cast<int64_t>(sizeof(TRecordHeader)) +
           (b.PixelFormat() == TIEPixelFormat::ie8p ? int64_t{3} * TImageBitmap::kPaletteLength : 0) +
           pixels * BytesPerPixel(b.PixelFormat()) + (b.HasAlphaChannel() ? pixels : 0);
}

} // namespace

TFrameDiskStore::~TFrameDiskStore() {
    Clear();
}

std::string TFrameDiskStore::TemporaryFolder() {
    const char* dir = std::getenv("TMPDIR");
    return dir != nullptr && *dir != '\0' ? std::string(dir) : std::string("/tmp");
}

void TFrameDiskStore::Open() {
    std::string name = (std::filesystem::path(TemporaryFolder()) / "clipmint-frames-XXXXXX").string();
    // mkstemp fills in the X's and creates the file; unlinking its name right away leaves only the
    // descriptor.
    const int fd = ::mkstemp(name.data());
    if (fd < 0)
        throw EFOpenError("Cannot create the frame store in \"" + TemporaryFolder() + "\". " +
                          std::strerror(errno));
    ::unlink(name.c_str());
    fd_ = fd;
    end_ = 0;
}

void TFrameDiskStore::Clear() {
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
    end_ = 0;
}

TStoredFrame TFrameDiskStore::Put(const TImageBitmap& bitmap, const TStoredFrame* place) {
    if (fd_ < 0)
        Open();
    const int64_t bytes = RecordBytes(bitmap);
    TStoredFrame where;
    // A reused slot keeps its own capacity. A 1000-byte slot given an 800-byte bitmap is returned
    // as {offset, 1000} and stays usable for the larger size, while a 1200-byte bitmap goes to
    // end_ instead.
    if (place != nullptr && place->capacity >= bytes) {
        where = *place;
    } else {
        where.offset = end_;
        where.capacity = bytes;
    }
    const TRecordHeader h{bitmap.Width(), bitmap.Height(), static_cast<int32_t>(bitmap.PixelFormat()),
                          bitmap.HasAlphaChannel() ? 1 : 0};
    int64_t at = where.offset;
    WriteAll(fd_, &h, sizeof h, at);
    at += static_cast<int64_t>(sizeof h);
    if (bitmap.PixelFormat() == TIEPixelFormat::ie8p) {
        WriteAll(fd_, bitmap.Palette().data(), sizeof(TBGR) * TImageBitmap::kPaletteLength, at);
        at += static_cast<int64_t>(sizeof(TBGR)) * TImageBitmap::kPaletteLength;
    }
    const auto pixelBytes = static_cast<size_t>(int64_t{bitmap.RowBytes()} * bitmap.Height());
    if (pixelBytes > 0)
        WriteAll(fd_, bitmap.Bits(), pixelBytes, at);
    at += static_cast<int64_t>(pixelBytes);
    if (bitmap.HasAlphaChannel() && !bitmap.IsEmpty())
        WriteAll(fd_, bitmap.AlphaScanLine(0), static_cast<size_t>(bitmap.Width()) * bitmap.Height(), at);
    // Writing into an older slot leaves end_ where it was.
    end_ = std::max(end_, where.offset + where.capacity);
    return where;
}

void TFrameDiskStore::Get(const TStoredFrame& where, TImageBitmap& bitmap) const {
    if (fd_ < 0)
        throw EReadError();
    TRecordHeader h;
    int64_t at = where.offset;
    ReadAll(fd_, &h, sizeof h, at);
    at += static_cast<int64_t>(sizeof h);
    // Rejects format values outside the enum's range before the cast.
    if (h.format < 0 || h.format > static_cast<int32_t>(TIEPixelFormat::ie32RGB))
        throw EReadError();
    const auto format = static_cast<TIEPixelFormat>(h.format);
    TImageBitmap b;
    b.Allocate(h.width, h.height, format); // checks the size against the bitmap limits
    // A header claiming more bytes than the slot reserves means the record is not one written into
    // this slot.
    if (RecordBytes(b) + (h.hasAlpha != 0 ? int64_t{h.width} * h.height : 0) > where.capacity)
        throw EReadError();
    if (format == TIEPixelFormat::ie8p) {
        std::vector<TBGR> palette(TImageBitmap::kPaletteLength);
        ReadAll(fd_, palette.data(), sizeof(TBGR) * palette.size(), at);
        at += static_cast<int64_t>(sizeof(TBGR) * palette.size());
        for (int i = 0; i < TImageBitmap::kPaletteLength; ++i)
            b.SetPaletteEntry(i, palette[static_cast<size_t>(i)]);
    }
    const auto pixelBytes = static_cast<size_t>(int64_t{b.RowBytes()} * b.Height());
    if (pixelBytes > 0)
        ReadAll(fd_, b.Bits(), pixelBytes, at);
    at += static_cast<int64_t>(pixelBytes);
    if (h.hasAlpha != 0) {
        b.EnsureAlphaChannel();
        if (!b.IsEmpty())
            ReadAll(fd_, b.AlphaScanLine(0), static_cast<size_t>(b.Width()) * b.Height(), at);
    }
    // The caller's bitmap changes only after everything was read, so a failed read leaves it as it
    // was.
    bitmap = std::move(b);
}

} // namespace clipmint::legacy
