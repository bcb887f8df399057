#pragma once
// The row order of an interlaced GIF frame: rows 0, 8, 16, ...; then 4, 12, ...; then 2, 6, ...;
// then 1, 3, 5, .... A pass without rows is skipped.
#include <cstdint>
#include <cstring>
#include <vector>

namespace clipmint {

// The next row after row in pass (0 to 3; moved on as needed), or -1 when no row is left.
inline int32_t NextInterlacedRow(int32_t row, int& pass, int32_t height) {
    static constexpr int32_t kFirstRow[4] = {0, 4, 2, 1};
    static constexpr int32_t kRowStep[4] = {8, 8, 4, 2};
    row += kRowStep[pass];
    while (row >= height) {
        if (++pass > 3)
            return -1;
        row = kFirstRow[pass];
    }
    return row;
}

// Puts the rows of a frame, held in the order an interlaced GIF stores them, in their places. Each
// row is moved once, round the cycles of the row order, with one row held aside: no second frame.
inline void DeinterlaceRows(uint8_t* pixels, int32_t width, int32_t height) {
    if (height < 3 || width <= 0)
        return; // one row, or rows 0 and 1: already in place
    // storedAt[r]: where row r is stored.
    std::vector<int32_t> storedAt(static_cast<size_t>(height));
    int pass = 0;
    int32_t stored = 0;
    for (int32_t row = 0; row >= 0; row = NextInterlacedRow(row, pass, height))
        storedAt[static_cast<size_t>(row)] = stored++;
    const size_t w = static_cast<size_t>(width);
    std::vector<uint8_t> aside(w);
    auto rowAt = [&](int32_t r) { return pixels + static_cast<size_t>(r) * w; };
    for (int32_t start = 0; start < height; ++start) {
        if (storedAt[static_cast<size_t>(start)] < 0 || storedAt[static_cast<size_t>(start)] == start)
            continue;
        std::memcpy(aside.data(), rowAt(start), w);
        int32_t to = start;
        for (;;) {
            const int32_t from = storedAt[static_cast<size_t>(to)];
            storedAt[static_cast<size_t>(to)] = -1; // placed
            if (from == start) {
                std::memcpy(rowAt(to), aside.data(), w);
                break;
            }
            std::memcpy(rowAt(to), rowAt(from), w);
            to = from;
        }
    }
}

} // namespace clipmint
