#pragma once
// TRLEEncoder: writes GIF image data that any LZW decoder reads, without a string dictionary. It
// tracks the decoder's table only by counting: after a clear code, a pixel P followed by the codes
// first-free, first-free + 1, ... makes the decoder's table hold P P, P P P, ..., and later runs of P
// reuse those entries. Long runs of one colour compress well; everything else goes out pixel by pixel.
// Used in place of TLZWEncoder when the image's EncoderKind is ekRunLength.
#include <cstdint>

#include "gifcodec/LzwEncoder.h"

namespace clipmint {

class TRLEEncoder final : public TGIFEncoder {
  public:
    // floor(sqrt(x)) by Newton's method from a power of two above it; values below 2 come back as
    // they are.
    static int64_t IntegerSqrt(int64_t x);
    // The number of codes that writing a run of `length` right after a clear code costs, when at most
    // `budget` codes fit between two clear codes.
    static int64_t RunCost(int64_t length, int64_t budget);

  protected:
    void EmitClear() override;
    void EncodeAll() override;

  private:
    // Writes a code that the decoder counts (every code but clear and end) and keeps the width and the
    // clear cadence in step with the decoder's table.
    void EmitCounted(int code);
    // While a run is written, a clear comes only when the table is full.
    void SuspendClears() { clearThreshold_ = runCodeBudget_; }
    void ResumeClears();

    // A finished run of `count` copies of the run pixel.
    void FlushRun(int64_t count);
    // Right after a clear code: builds the run entries P P, P P P, ... while writing the run.
    void FlushBuildingTable(int64_t count);
    // The table holds runs of this pixel: repeats its longest run code as often as fits.
    void FlushUsingTable(int64_t count);
    // Another pixel's runs are in the table: the pixel count times, or a clear and a fresh table.
    void FlushRepeatOrRestart(int64_t count);

    int runCodeBudget_ = 0;
    int bumpStart_ = 0;
    int clearStart_ = 0;
    int runPixel_ = -1;
    int runTableLength_ = 0;
    int runTablePixel_ = 0;
    int codesSinceClear_ = 0;
    int clearThreshold_ = 0;
    int nextBump_ = 0;
};

} // namespace clipmint
