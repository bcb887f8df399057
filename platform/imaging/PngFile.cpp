// PNG reading and writing through libpng. libpng reports errors by longjmp, so the parts that call it
// keep no C++ object with a destructor alive between setjmp and the calls that may jump.
#include "platform/imaging/PngFile.h"

#include "platform/core/Exceptions.h"
#include "platform/core/Stream.h"
#include "platform/core/Text.h"

#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <cstring>
#include <new>
#include <vector>

namespace clipmint {

namespace {

[[noreturn]] void PngError(png_structp png, png_const_charp) {
    png_longjmp(png, 1);
}
void PngWarning(png_structp, png_const_charp) {}

// The PNG bytes libpng reads from: a file already in memory, whose chunks have been checked.
struct TPngSource {
    const uint8_t* data;
    size_t size;
    size_t pos;
};

void ReadFromMemory(png_structp png, png_bytep data, size_t length) {
    auto* source = static_cast<TPngSource*>(png_get_io_ptr(png));
    if (length > source->size - source->pos)
        png_error(png, "Premature end of PNG data");
    std::memcpy(data, source->data + source->pos, length);
    source->pos += length;
}

// Walks the chunks from the signature to IEND before libpng sees them, because libpng allocates what
// a text chunk's length field says before it finds that the data is not there. Returns the length of
// the file up to the end of IEND, or 0 when a chunk runs past the data, a chunk other than image data
// is longer than kMaxPngChunkBytes, or IEND never comes.
size_t CheckedPngLength(const uint8_t* data, size_t size) {
    constexpr size_t kSignatureBytes = 8;
    constexpr size_t kChunkFrameBytes = 12; // length, type, CRC
    if (!IsPngSignature(data, size))
        return 0;
    size_t pos = kSignatureBytes;
    while (size - pos >= kChunkFrameBytes) {
        const uint32_t length = png_get_uint_32(data + pos);
        const uint8_t* type = data + pos + 4;
        const bool imageData = std::memcmp(type, "IDAT", 4) == 0;
        if (length > size - pos - kChunkFrameBytes || (!imageData && length > kMaxPngChunkBytes))
            return 0;
        pos += kChunkFrameBytes + length;
        if (std::memcmp(type, "IEND", 4) == 0)
            return pos;
    }
    return 0;
}

void WriteToStream(png_structp png, png_bytep data, size_t length) {
    auto* stream = static_cast<TStream*>(png_get_io_ptr(png));
    bool ok = true;
    try {
        stream->WriteBuffer(data, static_cast<int64_t>(length));
    } catch (...) {
        ok = false;
    }
    if (!ok)
        png_error(png, "PNG write error");
}

void FlushStream(png_structp) {}

// The picture being read, held the way TImageBitmap holds it (B,G,R rows and an alpha plane) and
// grown as its rows arrive: storage is reserved for the declared size, but only the rows that data
// reach are ever written, so a file that declares a huge picture and stops costs what it delivered.
struct TPngRows {
    uint32_t width = 0;
    uint32_t height = 0;
    bool withAlpha = false;
    uint32_t rowsHeld = 0;
    TPixelBytes pixels;
    std::vector<uint8_t> alpha;
    std::vector<uint8_t> row; // one row as libpng gives it: B,G,R or B,G,R,A

    void Reserve() {
        pixels.reserve(size_t{width} * height * 3);
        if (withAlpha)
            alpha.reserve(size_t{width} * height);
        row.resize(size_t{width} * (withAlpha ? 4 : 3));
    }
    // Rows up to y exist from here on (black, transparent until a pass fills them).
    void Hold(uint32_t y) {
        if (y < rowsHeld)
            return;
        rowsHeld = y + 1;
        pixels.resize(size_t{width} * rowsHeld * 3, 0);
        if (withAlpha)
            alpha.resize(size_t{width} * rowsHeld);
    }
    // Between row and the held row y: an interlaced picture's later passes fill in earlier ones' rows.
    void ToRow(uint32_t y) {
        const uint8_t* p = pixels.data() + size_t{width} * y * 3;
        if (!withAlpha) {
            std::memcpy(row.data(), p, size_t{width} * 3);
            return;
        }
        const uint8_t* a = alpha.data() + size_t{width} * y;
        for (uint32_t x = 0; x < width; ++x) {
            std::memcpy(row.data() + size_t{x} * 4, p + size_t{x} * 3, 3);
            row[size_t{x} * 4 + 3] = a[x];
        }
    }
    void FromRow(uint32_t y) {
        uint8_t* p = pixels.data() + size_t{width} * y * 3;
        if (!withAlpha) {
            std::memcpy(p, row.data(), size_t{width} * 3);
            return;
        }
        uint8_t* a = alpha.data() + size_t{width} * y;
        for (uint32_t x = 0; x < width; ++x) {
            std::memcpy(p + size_t{x} * 3, row.data() + size_t{x} * 4, 3);
            a[x] = row[size_t{x} * 4 + 3];
        }
    }
};

bool ReadPngBody(png_structp png, png_infop info, int maxSide, TPngRows& out) {
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_set_user_limits(png, kMaxImageSide, kMaxImageSide);
    png_set_chunk_cache_max(png, 128);
    png_set_chunk_malloc_max(png, kMaxPngChunkBytes);
    // Texts, colour profiles and suggested palettes are of no use here, and libpng would keep every
    // compressed text inflated: a small file could cost a gigabyte. They are skipped unread.
    static const png_byte kIgnoredChunks[] = "iCCP\0iTXt\0sPLT\0tEXt\0zTXt";
    png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, kIgnoredChunks, 5);
    png_read_info(png, info);
    png_uint_32 width = 0, height = 0;
    int depth = 0, colorType = 0, interlace = 0;
    png_get_IHDR(png, info, &width, &height, &depth, &colorType, &interlace, nullptr, nullptr);
    const auto side = static_cast<uint32_t>(std::min(maxSide, kMaxImageSide));
    if (width == 0 || height == 0 || width > side || height > side ||
        static_cast<int64_t>(width) * height > kMaxPngPixels)
        return false;
    if (colorType == PNG_COLOR_TYPE_PALETTE)
        png_set_palette_to_rgb(png);
    if (colorType == PNG_COLOR_TYPE_GRAY && depth < 8)
        png_set_expand_gray_1_2_4_to_8(png);
    if (png_get_valid(png, info, PNG_INFO_tRNS))
        png_set_tRNS_to_alpha(png);
    if (depth == 16)
        png_set_scale_16(png);
    if (colorType == PNG_COLOR_TYPE_GRAY || colorType == PNG_COLOR_TYPE_GRAY_ALPHA)
        png_set_gray_to_rgb(png);
    png_set_bgr(png);
    const int passes = png_set_interlace_handling(png);
    png_read_update_info(png, info);
    const int channels = png_get_channels(png, info);
    if ((channels != 3 && channels != 4) ||
        png_get_rowbytes(png, info) != static_cast<size_t>(width) * static_cast<size_t>(channels))
        return false;
    out.width = width;
    out.height = height;
    out.withAlpha = channels == 4;
    out.Reserve();
    const bool interlaced = interlace != PNG_INTERLACE_NONE;
    for (int pass = 0; pass < passes; ++pass) {
        for (png_uint_32 y = 0; y < height; ++y) {
            if (interlaced && !PNG_ROW_IN_INTERLACE_PASS(y, pass)) {
                png_read_row(png, nullptr, nullptr); // a row this pass does not touch
                continue;
            }
            out.Hold(y);
            if (interlaced)
                out.ToRow(y);
            png_read_row(png, out.row.data(), nullptr);
            out.FromRow(y);
        }
    }
    png_read_end(png, nullptr);
    return out.rowsHeld == height;
}

bool WritePngBody(png_structp png, png_infop info, const TImageBitmap& image, bool withAlpha,
                  std::vector<uint8_t>& row) {
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_set_IHDR(png, info, static_cast<png_uint_32>(image.Width()), static_cast<png_uint_32>(image.Height()),
                 8, withAlpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    // Written while a window closes: the fastest deflate level with the Sub filter takes about a fifth of
    // the time of zlib's default level with libpng's adaptive filters, for a photo of much the same size.
    png_set_compression_level(png, 1);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_SUB);
    png_write_info(png, info);
    const size_t channels = withAlpha ? 4 : 3;
    for (int y = 0; y < image.Height(); ++y) {
        const uint8_t* alpha = withAlpha ? image.AlphaScanLine(y) : nullptr;
        for (int x = 0; x < image.Width(); ++x) {
            const TBGR c = image.Pixel(x, y);
            uint8_t* p = row.data() + static_cast<size_t>(x) * channels;
            p[0] = c.r;
            p[1] = c.g;
            p[2] = c.b;
            if (alpha)
                p[3] = alpha[x];
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, info);
    return true;
}

std::string LowerExtension(const std::string& fileName) {
    const size_t slash = fileName.find_last_of('/');
    const size_t dot = fileName.find_last_of('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return {};
    return LowerCaseAscii(std::string_view(fileName).substr(dot + 1));
}

} // namespace

bool IsPngSignature(const uint8_t* data, size_t size) {
    return size >= 8 && png_sig_cmp(const_cast<png_bytep>(data), 0, 8) == 0;
}

bool LoadPngFromMemory(const uint8_t* data, size_t size, TImageBitmap& image, int maxSide) {
    TPngSource source{data, CheckedPngLength(data, size), 0};
    if (source.size == 0)
        return false;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, PngError, PngWarning);
    if (!png)
        return false;
    png_infop info = png_create_info_struct(png);
    struct Guard {
        png_structp* png;
        png_infop* info;
        ~Guard() { png_destroy_read_struct(png, info, nullptr); }
    } guard{&png, &info};
    if (!info)
        return false;
    png_set_read_fn(png, &source, ReadFromMemory);
    TPngRows rows;
    try {
        if (!ReadPngBody(png, info, maxSide, rows))
            return false;
        image.Adopt(static_cast<int>(rows.width), static_cast<int>(rows.height), std::move(rows.pixels),
                    std::move(rows.alpha));
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    } catch (const Exception&) {
        return false;
    }
}

bool LoadPngFromStream(TStream& stream, TImageBitmap& image) {
    try {
        const int64_t start = stream.Position();
        const int64_t available = std::min(stream.Size() - start, kMaxPngFileBytes);
        if (available < 8)
            return false;
        std::vector<uint8_t> data(static_cast<size_t>(available));
        data.resize(static_cast<size_t>(stream.Read(data.data(), available)));
        const size_t length = CheckedPngLength(data.data(), data.size());
        if (length == 0 || !LoadPngFromMemory(data.data(), length, image)) {
            stream.SetPosition(start);
            return false;
        }
        stream.SetPosition(start + static_cast<int64_t>(length));
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    } catch (const Exception&) {
        return false;
    }
}

void SavePngToStream(const TImageBitmap& image, TStream& stream) {
    if (image.IsEmpty())
        throw EInvalidGraphicOperation("An empty image cannot be saved");
    const bool withAlpha = image.HasAlphaChannel() && !image.AlphaAllOpaque();
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, PngError, PngWarning);
    if (!png)
        throw EWriteError("Cannot start the PNG writer");
    png_infop info = png_create_info_struct(png);
    struct Guard {
        png_structp* png;
        png_infop* info;
        ~Guard() { png_destroy_write_struct(png, info); }
    } guard{&png, &info};
    if (!info)
        throw EWriteError("Cannot start the PNG writer");
    png_set_write_fn(png, &stream, WriteToStream, FlushStream);
    std::vector<uint8_t> row(static_cast<size_t>(image.Width()) * (withAlpha ? 4 : 3));
    if (!WritePngBody(png, info, image, withAlpha, row))
        throw EWriteError();
}

bool TImageBitmap::LoadImageFile(const std::string& fileName, int maxSide) {
    try {
        std::vector<uint8_t> data;
        {
            TFileStream file(fileName, TFileMode::fmOpenRead);
            const int64_t size = file.Size();
            if (size < 8 || size > kMaxPngFileBytes)
                return false;
            data.resize(static_cast<size_t>(size));
            file.ReadBuffer(data.data(), size);
        }
        // By extension, else by content; PNG is the one format read.
        if (LowerExtension(fileName) != "png" && !IsPngSignature(data.data(), data.size()))
            return false;
        return LoadPngFromMemory(data.data(), data.size(), *this, maxSide);
    } catch (const Exception&) {
        return false;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

void TImageBitmap::SaveImageFile(const std::string& fileName) const {
    if (LowerExtension(fileName) != "png")
        throw EConvertError("Unsupported picture format: " + fileName);
    TMemoryStream data;
    SavePngToStream(*this, data);
    TSafeFileWriter writer(fileName);
    writer.Stream().WriteBuffer(data.Memory(), data.Size());
    writer.Commit();
}

} // namespace clipmint
