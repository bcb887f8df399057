#pragma once
// Rewrites a GIF file so that its image data and comments come in sub-blocks of one byte each: legal,
// and the hardest case for a reader's block handling. Other blocks are copied as they are.
#include <cstdint>
#include <string>
#include <vector>

namespace giftest {

inline std::vector<uint8_t> WithOneByteSubBlocks(const std::vector<uint8_t>& in) {
    std::vector<uint8_t> out;
    size_t pos = 0;
    auto copy = [&](size_t n) {
        n = std::min(n, in.size() - pos);
        out.insert(out.end(), in.begin() + static_cast<long>(pos), in.begin() + static_cast<long>(pos + n));
        pos += n;
    };
    // The sub-blocks at pos up to their terminator, copied as they are or one byte a block.
    auto blocks = [&](bool split) {
        while (pos < in.size()) {
            const size_t n = in[pos++];
            if (n == 0)
                break;
            for (size_t k = 0; k < n && pos < in.size(); ++k, ++pos) {
                if (split || k == 0)
                    out.push_back(static_cast<uint8_t>(split ? 1 : n));
                out.push_back(in[pos]);
            }
        }
        out.push_back(0);
    };
    if (in.size() < 13)
        return in;
    copy(13);
    if (in[10] & 0x80)
        copy(size_t{3} << ((in[10] & 7) + 1));
    while (pos < in.size()) {
        const uint8_t b = in[pos];
        if (b == 0x21 && pos + 1 < in.size()) {
            const bool comment = in[pos + 1] == 0xFE;
            copy(2);
            blocks(comment);
        } else if (b == 0x2C && pos + 10 <= in.size()) {
            const uint8_t flags = in[pos + 9];
            copy(10);
            if (flags & 0x80)
                copy(size_t{3} << ((flags & 7) + 1));
            copy(1); // the code size
            blocks(true);
        } else {
            copy(in.size() - pos); // the trailer and whatever follows it
        }
    }
    return out;
}

} // namespace giftest
