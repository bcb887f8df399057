#pragma once
// The variance box-split quantizer: cuts the colour cube, coarsened to 32 levels per channel, into at
// most N boxes, always cutting the box with the largest error where its halves come out best, and maps
// every coarsened colour to its box through an inverse table.
#include "platform/imaging/ImageBitmap.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace clipmint {

inline constexpr int kBoxBins = 32;
inline constexpr int kBoxCells = kBoxBins * kBoxBins * kBoxBins;

// Channel numbers of a box: red, green, blue, the order in which cuts are tried.
enum TBoxChannel { bcRed = 0, bcGreen = 1, bcBlue = 2 };

struct TColorBox {
    double error = 0.0;
    std::array<double, 3> mean{}; // red, green, blue, in bin units
    int32_t count = 0;
    std::array<std::array<int32_t, kBoxBins>, 3> hist{}; // per channel, the box's pixels per bin
    std::array<int32_t, 3> lower{};                      // inclusive bins
    std::array<int32_t, 3> upper{};                      // exclusive bins
};

// Cell of a colour: (red bin * 1024) + (green bin * 32) + blue bin.
constexpr int BoxCellOf(int rBin, int gBin, int bBin) {
    return rBin * 1024 + gBin * 32 + bBin;
}

class TBoxSplitQuantizer {
  public:
    std::vector<int32_t> histogram; // kBoxCells pixel counts
    std::vector<TColorBox> boxes;   // 256
    std::vector<uint8_t> inverse;   // kBoxCells box numbers
    int32_t pixelCount = 0;         // P
    int32_t colorCount = 0;         // N
    int32_t boxCount = 0;
    const TImageBitmap* source = nullptr;
    uint16_t width = 0;
    uint16_t height = 0;
};

// Builds the boxes of a 24-bit image (N from 1 to 256) and writes palette entries 0 to box count - 1;
// the entries after those keep what the caller put there.
std::unique_ptr<TBoxSplitQuantizer> CreateBoxSplit(const TImageBitmap& source, TBGR* palette, int n);
// The box of the colour's cell, 0 for a cell that no box holds.
int BoxSplitIndex(const TBoxSplitQuantizer& engine, TBGR c);

// The steps, open to tests.
void ComputeBoxStats(TColorBox& box, int32_t pixelCount);
bool SplitBoxOnAxis(const TBoxSplitQuantizer& engine, const TColorBox& box, int channel, TColorBox& lowerHalf,
                    TColorBox& upperHalf);
bool SplitBox(TBoxSplitQuantizer& engine, int boxIndex, int newIndex);

} // namespace clipmint
