#include "gifcodec/RleEncoder.h"

#include <array>

#include "gifcodec/GifError.h"

namespace clipmint {

int64_t TRLEEncoder::IntegerSqrt(int64_t x) {
    if (x < 2)
        return x;
    int64_t r = 1;
    for (int64_t v = x; v > 0; v /= 4)
        r *= 2;
    for (;;) {
        const int64_t t = (x / r + r) / 2;
        if (t == r || t == r + 1)
            return r;
        r = t;
    }
}

namespace {
// The smallest n with n (n + 1) >= 2 length: codes of 1, 2, ..., n pixels cover a run of length.
int64_t CodesForRun(int64_t length) {
    // Starting from the square root of 2 length, the steps below take at most one or two turns.
    int64_t n = TRLEEncoder::IntegerSqrt(2 * length);
    while (n > 0 && n * (n + 1) >= 2 * length)
        --n;
    while (n * (n + 1) < 2 * length)
        ++n;
    return n;
}

// Runs are mostly short: their costs come from a table.
constexpr int kShortRuns = 4096;
const std::array<uint8_t, kShortRuns>& ShortRunCodes() {
    static const std::array<uint8_t, kShortRuns> table = [] {
        std::array<uint8_t, kShortRuns> t{};
        for (int length = 0; length < kShortRuns; ++length)
            t[static_cast<size_t>(length)] = static_cast<uint8_t>(CodesForRun(length));
        return t;
    }();
    return table;
}
} // namespace

int64_t TRLEEncoder::RunCost(int64_t length, int64_t budget) {
    // A full table's worth of run codes (1 + 2 + ... + budget pixels) costs `budget` codes.
    const int64_t per = budget * (budget + 1) / 2;
    int64_t cost = 0;
    if (per > 0 && length >= per) {
        cost = budget * (length / per);
        length %= per;
    }
    if (length > 0)
        cost += length < kShortRuns ? ShortRunCodes()[static_cast<size_t>(length)] : CodesForRun(length);
    return cost;
}

void TRLEEncoder::EmitClear() {
    nextBump_ = bumpStart_;
    clearThreshold_ = clearStart_;
    codesSinceClear_ = 0;
    runTableLength_ = 0;
    TGIFEncoder::EmitClear();
    codeWidth_ = firstWidth_;
}

void TRLEEncoder::EmitCounted(int code) {
    resetFlag_ = false;
    // What the base's EmitCode does for every code but the end code, which never comes this way.
    PackCode(static_cast<uint32_t>(code));
    ++codesSinceClear_;
    // The decoder widens its codes once its next free code reaches 2^width.
    if (codesSinceClear_ == nextBump_) {
        ++codeWidth_;
        nextBump_ += 1 << (codeWidth_ - 1);
    }
    if (codesSinceClear_ >= clearThreshold_)
        EmitClear();
}

void TRLEEncoder::ResumeClears() {
    clearThreshold_ = clearStart_;
    if (codesSinceClear_ >= clearThreshold_)
        EmitClear();
}

void TRLEEncoder::EncodeAll() {
    bumpStart_ = clearCode_ - 1;
    clearStart_ = codeSize_ <= 3 ? 9 : clearCode_ - 2;
    runCodeBudget_ = LargestCodeForWidth(12) - firstFreeCode_;
    EmitClear();

    // The pixels come in spans that are contiguous in memory: the whole frame, or one row at a time in
    // interlace order. A run may go on from one span into the next.
    const int64_t spanLength = interlaced_ ? width_ : static_cast<int64_t>(width_) * height_;
    int32_t row = 0;
    int pass = 0;
    const uint8_t* p = pixels_;
    const uint8_t* end = p + spanLength;
    int64_t count = 0;
    runPixel_ = -1;
    for (;;) {
        while (p != end) {
            const uint8_t v = *p;
            if (v >= colorLimit_)
                RaiseGifError(gifmsg::sInvalidColor);
            const uint8_t* q = p + 1;
            while (q != end && *q == v)
                ++q;
            if (v == runPixel_) {
                count += q - p;
            } else {
                if (count > 0)
                    FlushRun(count);
                runPixel_ = v;
                count = q - p;
            }
            p = q;
        }
        if (!NextSpan(row, pass, p, end))
            break;
    }
    FlushRun(count);
}

void TRLEEncoder::FlushRun(int64_t count) {
    if (count == 1)
        EmitCounted(runPixel_);
    else if (resetFlag_)
        FlushBuildingTable(count);
    else if (runTableLength_ >= 2 && runTablePixel_ == runPixel_)
        FlushUsingTable(count);
    else
        FlushRepeatOrRestart(count);
}

void TRLEEncoder::FlushBuildingTable(int64_t count) {
    SuspendClears();
    runTablePixel_ = runPixel_;
    int n = 1;
    while (count > 0) {
        if (n == 1) {
            runTableLength_ = 1;
            EmitCounted(runPixel_);
            count -= 1;
        } else if (count >= n) {
            runTableLength_ = n;
            EmitCounted(firstFreeCode_ + n - 2);
            count -= n;
        } else if (count == 1) {
            ++runTableLength_;
            EmitCounted(runPixel_);
            break;
        } else {
            ++runTableLength_;
            EmitCounted(firstFreeCode_ + static_cast<int>(count) - 2);
            break;
        }
        n = codesSinceClear_ == 0 ? 1 : n + 1;
    }
    ResumeClears();
}

void TRLEEncoder::FlushUsingTable(int64_t count) {
    const int64_t length = runTableLength_;
    const int64_t budget = runCodeBudget_;
    int64_t repeats = count / length;
    int64_t rest = count % length;
    int64_t extra = rest > 0 ? 1 : 0;
    if (codesSinceClear_ + repeats + extra > budget) {
        repeats = budget - codesSinceClear_;
        rest = count - repeats * length;
        extra = RunCost(rest, budget) + 1;
    }
    if (RunCost(count, budget) + 1 < repeats + extra) {
        EmitClear();
        FlushBuildingTable(count);
        return;
    }
    SuspendClears();
    const int runCode = firstFreeCode_ + runTableLength_ - 2;
    for (int64_t i = 0; i < repeats; ++i)
        EmitCounted(runCode);
    if (rest > 0) {
        if (resetFlag_)
            FlushBuildingTable(rest);
        else if (rest == 1)
            EmitCounted(runPixel_);
        else
            EmitCounted(firstFreeCode_ + static_cast<int>(rest) - 2);
    }
    ResumeClears();
}

void TRLEEncoder::FlushRepeatOrRestart(int64_t count) {
    if (RunCost(count, runCodeBudget_) + 1 < count) {
        EmitClear();
        FlushBuildingTable(count);
        return;
    }
    for (int64_t i = 0; i < count; ++i)
        EmitCounted(runPixel_);
}

} // namespace clipmint
