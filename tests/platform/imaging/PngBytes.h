#pragma once
// Builds PNG files chunk by chunk, so that tests can make any broken variant they need.
#include <zlib.h>

#include <cstdint>
#include <string>
#include <vector>

namespace pngbytes {

inline const std::string kSignature("\x89PNG\r\n\x1a\n", 8);

inline void PutBE32(std::string& s, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8)
        s.push_back(static_cast<char>((v >> shift) & 0xFF));
}

inline std::string Chunk(const std::string& type, const std::string& data) {
    std::string s;
    PutBE32(s, static_cast<uint32_t>(data.size()));
    const std::string body = type + data;
    s += body;
    PutBE32(s, static_cast<uint32_t>(
                   crc32(0, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size()))));
    return s;
}

inline std::string Ihdr(uint32_t w, uint32_t h, int depth = 8, int colorType = 2, int interlace = 0) {
    std::string d;
    PutBE32(d, w);
    PutBE32(d, h);
    d += static_cast<char>(depth);
    d += static_cast<char>(colorType);
    d += '\0';
    d += '\0';
    d += static_cast<char>(interlace);
    return Chunk("IHDR", d);
}

inline std::string Deflate(const std::string& raw) {
    uLongf size = compressBound(static_cast<uLong>(raw.size()));
    std::string out(size, '\0');
    compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(raw.data()),
              static_cast<uLong>(raw.size()), 9);
    out.resize(size);
    return out;
}

// Filter-0 rows of an 8-bit RGB picture whose every byte is `value`.
inline std::string RawRows(uint32_t w, uint32_t h, int bytesPerPixel, char value = 'x') {
    std::string raw;
    for (uint32_t y = 0; y < h; ++y) {
        raw += '\0';
        raw += std::string(static_cast<size_t>(w) * static_cast<size_t>(bytesPerPixel), value);
    }
    return raw;
}

inline std::string Iend() {
    return Chunk("IEND", "");
}

// A valid w x h RGB 8-bit file.
inline std::string ValidRgb(uint32_t w = 4, uint32_t h = 3) {
    return kSignature + Ihdr(w, h) + Chunk("IDAT", Deflate(RawRows(w, h, 3))) + Iend();
}

} // namespace pngbytes
