/*
 * Maps each pixel of a row to a colour-table index, scanning in the direction held by Step and
 * Position; the plain engine asks the lookup for the nearest entry and nothing more. The
 * error-diffusion engine first adds the error other pixels have left in the current pixel's cell.
 * It then looks up the corrected colour and shares the remaining difference among cells ahead and
 * below. EndRow must follow each row: it reverses the scan and turns the ring of error rows.
 */
#include "gifcodec/Ditherer.h"

#include <algorithm>

namespace clipmint {

namespace {

// Each share is {rows below, columns ahead, weight}, and a table's weights add up to the divisor
// its constructor passes (here 7+3+5+1 = 16).
constexpr TKernelShare kFloydSteinberg[] = {{0, 1, 7}, {1, -1, 3}, {1, 0, 5}, {1, 1, 1}};
constexpr TKernelShare kStucki[] = {{0, 1, 8}, {0, 2, 4},  {1, -2, 2}, {1, -1, 4}, {1, 0, 8}, {1, 1, 4},
                                    {1, 2, 2}, {2, -2, 1}, {2, -1, 2}, {2, 0, 4},  {2, 1, 2}, {2, 2, 1}};
constexpr TKernelShare kSierra[] = {{0, 1, 5}, {0, 2, 3}, {1, -2, 2}, {1, -1, 4}, {1, 0, 5},
                                    {1, 1, 4}, {1, 2, 2}, {2, -1, 2}, {2, 0, 3},  {2, 1, 2}};
constexpr TKernelShare kJarvisJudiceNinke[] = {{0, 1, 7},  {0, 2, 5}, {1, -2, 3}, {1, -1, 5},
                                               {1, 0, 7},  {1, 1, 5}, {1, 2, 3},  {2, -2, 1},
                                               {2, -1, 3}, {2, 0, 5}, {2, 1, 3},  {2, 2, 1}};
constexpr TKernelShare kStevensonArce[] = {{0, 2, 32}, {1, -3, 12}, {1, -1, 26}, {1, 1, 30},
                                           {1, 3, 16}, {2, -2, 12}, {2, 0, 26},  {2, 2, 12},
                                           {3, -3, 5}, {3, -1, 12}, {3, 1, 12},  {3, 3, 5}};
constexpr TKernelShare kBurkes[] = {{0, 1, 8}, {0, 2, 4}, {1, -2, 2}, {1, -1, 4},
                                    {1, 0, 8}, {1, 1, 4}, {1, 2, 2}};

// The error is measured from the clamped value, so the part clipped away is not carried on.
uint8_t ClampChannel(int v) {
    return static_cast<uint8_t>(std::clamp(v, 0, 255));
}

} // namespace

uint8_t TDitherEngine::DitherPixel(uint8_t red, uint8_t green, uint8_t blue) {
    TLookupColor chosen;
    const uint8_t index = Matcher.NearestIndex(red, green, blue, chosen);
    Position += Step;
    return index;
}

void TDitherEngine::EndRow() {
    Step = -Step;
    // The new row starts at the end the new direction leaves from: width 5 with Step now -1 gives
    // Position 4.
    Position = Step > 0 ? 0 : RowWidth - 1;
}

TErrorDiffusionDitherer::TErrorDiffusionDitherer(int rowWidth, TColorLookup& lookup,
                                                 const TDiffusionKernel& kernel)
    : TDitherEngine(rowWidth, lookup), kernel_(kernel),
      rowCells_(static_cast<size_t>(std::max(rowWidth, 0) + 2 * kernel.Reach)),
      errors_(static_cast<size_t>(kernel.Rows) * 3 * rowCells_, 0) {}

uint8_t TErrorDiffusionDitherer::DitherPixel(uint8_t red, uint8_t green, uint8_t blue) {
    const int x = Position;
    // Adding half rounds the share: cell 40 over 16 gives (40+8)/16 = 3, and cell -40 gives -32/16
    // = -2.
    const int divisor = kernel_.Divisor, half = divisor / 2;
    const uint8_t wanted[3] = {red, green, blue};
    uint8_t corrected[3];
    for (int c = 0; c < 3; ++c)
        // Integer division truncates toward zero, as the kernels were tuned for.
        corrected[c] = ClampChannel(wanted[c] + (Cell(0, c, x) + half) / divisor);
    TLookupColor chosen;
    const uint8_t index = Matcher.NearestIndex(corrected[0], corrected[1], corrected[2], chosen);
    // SpreadError reads Position, so it must run before Position moves on.
    SpreadError(0, corrected[0] - chosen.Red);
    SpreadError(1, corrected[1] - chosen.Green);
    SpreadError(2, corrected[2] - chosen.Blue);
    Position += Step;
    return index;
}

void TErrorDiffusionDitherer::SpreadError(int channel, int error) {
    if (error == 0)
        return;
    for (const TKernelShare& s : kernel_.Shares) {
        // Multiplying by Step mirrors the offsets on right-to-left rows, so "ahead" always means
        // pixels not yet visited.
        const int column = Position + Step * s.Column;
        if (column >= 0 && column < RowWidth)
            Cell(s.Row, channel, column) += error * s.Weight;
    }
}

void TErrorDiffusionDitherer::EndRow() {
    TDitherEngine::EndRow();
    for (int c = 0; c < 3; ++c)
        std::fill_n(&Cell(0, c, -kernel_.Reach), rowCells_, 0);
    firstRow_ = (firstRow_ + 1) % kernel_.Rows;
}

TFloydSteinbergDitherer::TFloydSteinbergDitherer(int rowWidth, TColorLookup& lookup)
    : TErrorDiffusionDitherer(rowWidth, lookup, {2, 1, 16, kFloydSteinberg}) {}

TStuckiDitherer::TStuckiDitherer(int rowWidth, TColorLookup& lookup)
    : T5by3Ditherer(rowWidth, lookup, {3, 2, 42, kStucki}) {}

TSierraDitherer::TSierraDitherer(int rowWidth, TColorLookup& lookup)
    : T5by3Ditherer(rowWidth, lookup, {3, 2, 32, kSierra}) {}

TJaJuNiDitherer::TJaJuNiDitherer(int rowWidth, TColorLookup& lookup)
    : T5by3Ditherer(rowWidth, lookup, {3, 2, 48, kJarvisJudiceNinke}) {}

// Shares reach three columns either way and three rows down, hence four ring rows; the weights sum
// to 200.
TSteveArcheDitherer::TSteveArcheDitherer(int rowWidth, TColorLookup& lookup)
    : TErrorDiffusionDitherer(rowWidth, lookup, {4, 3, 200, kStevensonArce}) {}

TBurkesDitherer::TBurkesDitherer(int rowWidth, TColorLookup& lookup)
    : TErrorDiffusionDitherer(rowWidth, lookup, {2, 2, 32, kBurkes}) {}

} // namespace clipmint
