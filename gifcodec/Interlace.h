#pragma once
// The row order of an interlaced GIF frame: rows 0, 8, 16, ...; then 4, 12, ...; then 2, 6, ...;
// then 1, 3, 5, .... A pass without rows is skipped.
#include <cstdint>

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

} // namespace clipmint
