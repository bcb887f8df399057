#pragma once
// Ditherers: walk the rows of a picture in serpentine order (even rows left to right, odd rows right
// to left), ask a colour lookup for each pixel and, in the error-diffusion forms, spread the
// difference between the wanted and the chosen colour over pixels not yet visited, by the published
// kernels. Shares that fall outside the picture are dropped.
//
// Usage, per row from the top:
//     while (d.Position >= 0 && d.Position < d.RowWidth) out[d.Position] = d.DitherPixel(r, g, b);
//     d.EndRow();
// where r, g, b are the colour of the pixel at d.Position (read before DitherPixel moves it on).
#include <cstdint>
#include <span>
#include <vector>

#include "gifcodec/ColorLookup.h"

namespace clipmint {

// The plain scanner: each pixel gets the lookup's index for its own colour.
class TDitherEngine {
  public:
    TDitherEngine(int rowWidth, TColorLookup& lookup) : Matcher(lookup), RowWidth(rowWidth) {}
    virtual ~TDitherEngine() = default;
    TDitherEngine(const TDitherEngine&) = delete;
    TDitherEngine& operator=(const TDitherEngine&) = delete;

    // The index for the pixel at Position; Position then moves by Step.
    virtual uint8_t DitherPixel(uint8_t red, uint8_t green, uint8_t blue);
    // Turns the scan direction and goes to the first column of the next row.
    virtual void EndRow();

    int Step = 1;
    int Position = 0;
    TColorLookup& Matcher; // not owned
    const int RowWidth;
};

// One share of a diffusion kernel: Row rows below the current one, Column pixels ahead in the scan
// direction (negative: behind), Weight parts of the divisor.
struct TKernelShare {
    int Row;
    int Column;
    int Weight;
};
struct TDiffusionKernel {
    int Rows;    // error rows kept: the current one and those below that the kernel reaches
    int Reach;   // farthest column offset either way
    int Divisor; // the weights add up to it
    std::span<const TKernelShare> Shares;
};

// Error diffusion by a kernel. Errors are kept per channel in a ring of rows of RowWidth + 2 × Reach
// cells; a row change rotates the ring and clears the row that falls off.
class TErrorDiffusionDitherer : public TDitherEngine {
  public:
    uint8_t DitherPixel(uint8_t red, uint8_t green, uint8_t blue) override;
    void EndRow() override;
    int KernelDivisor() const { return kernel_.Divisor; }

  protected:
    TErrorDiffusionDitherer(int rowWidth, TColorLookup& lookup, const TDiffusionKernel& kernel);
    // Adds the kernel's shares of one channel's error around the current pixel.
    void SpreadError(int channel, int error);

  private:
    int32_t& Cell(int row, int channel, int column) {
        const int ring = (firstRow_ + row) % kernel_.Rows;
        return errors_[(static_cast<size_t>(ring) * 3 + static_cast<size_t>(channel)) * rowCells_ +
                       static_cast<size_t>(column + kernel_.Reach)];
    }

    TDiffusionKernel kernel_;
    size_t rowCells_;
    int firstRow_ = 0;
    std::vector<int32_t> errors_;
};

class TFloydSteinbergDitherer final : public TErrorDiffusionDitherer {
  public:
    TFloydSteinbergDitherer(int rowWidth, TColorLookup& lookup);
};

// The kernels five columns wide and three rows deep.
class T5by3Ditherer : public TErrorDiffusionDitherer {
  protected:
    using TErrorDiffusionDitherer::TErrorDiffusionDitherer;
};

class TStuckiDitherer final : public T5by3Ditherer {
  public:
    TStuckiDitherer(int rowWidth, TColorLookup& lookup);
};

class TSierraDitherer final : public T5by3Ditherer {
  public:
    TSierraDitherer(int rowWidth, TColorLookup& lookup);
};

// Jarvis, Judice and Ninke.
class TJaJuNiDitherer final : public T5by3Ditherer {
  public:
    TJaJuNiDitherer(int rowWidth, TColorLookup& lookup);
};

// Stevenson and Arce.
class TSteveArcheDitherer final : public TErrorDiffusionDitherer {
  public:
    TSteveArcheDitherer(int rowWidth, TColorLookup& lookup);
};

class TBurkesDitherer final : public TErrorDiffusionDitherer {
  public:
    TBurkesDitherer(int rowWidth, TColorLookup& lookup);
};

} // namespace clipmint
