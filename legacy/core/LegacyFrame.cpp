/*
 * Pixel work and arithmetic behind the legacy frames. The conversion sizes each picture with
 * ScaleCropFrame, then either lifts near-black pixels (first frame) or masks a frame against the
 * one before (later frames), both at the floor from DarkFloorForBits. TLegacyDelayClock turns
 * decoded time into hundredths, which StoredGifDelay fits to the delay field. The estimators and
 * track-range helper feed the frame-count question and track bar, and BuildPreviewFrame repeats
 * the sizing with a colour reduction.
 */
#include "legacy/core/LegacyFrame.h"

#include "app/core/FrameBuilder.h"
#include "imageproc/ImageProc.h"
#include "platform/core/Exceptions.h"
#include "platform/core/Numeric.h"
#include "platform/core/TextUtils.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace clipmint::legacy {

namespace {

// Bytes per pixel of a true-colour working image; the pixel routines never see paletted images.
int TrueColourStep(const TImageBitmap& bitmap) {
    // Paletted pixels are indexes, not colours, so At and Put would misread them; other formats
    // keep their own byte step, of which At and Put use the first three bytes.
    if (bitmap.PixelFormat() == TIEPixelFormat::ie8p)
        throw EInvalidGraphicOperation("A true-colour image is needed");
    return BytesPerPixel(bitmap.PixelFormat());
}

TBGR At(const uint8_t* p) {
    return TBGR{p[0], p[1], p[2]};
}
void Put(uint8_t* p, TBGR c) {
    p[0] = c.b;
    p[1] = c.g;
    p[2] = c.r;
}
TBGR Grey(int level) {
    const auto v = static_cast<uint8_t>(std::clamp(level, 0, 255));
    return TBGR{v, v, v};
}

// Whether any of the first count pixels of a 24-bit row is dark.
bool HasDarkPixel(const uint8_t* row, int count, int floor) {
    for (int x = 0; x < count; ++x, row += 3)
        if (IsDarkPixel(floor, At(row)))
            return true;
    return false;
}

} // namespace

// Example: 6 bits give 20 * 2 = 40 and 7 bits give 20. 8 bits would give 0, which no channel is
// below, so 10 is used and true black is still lifted out of the way of the mask.
int DarkFloorForBits(int bits) {
    const int floor = 20 * (8 - bits);
    return floor > 0 ? floor : 10;
}

// Example: quality 70 gives Round32(30 * 0.4) = 12, 100 gives 0 (only equal channels match), 20
// gives 32.
int DiffToleranceForQuality(int quality) {
    return Round32((100 - quality) * 0.4);
}

void LiftDarkPixels(TImageBitmap& bitmap, int floor) {
    const int step = TrueColourStep(bitmap);
    const TBGR lifted = Grey(floor);
    for (int y = 0; y < bitmap.Height(); ++y) {
        uint8_t* p = bitmap.ScanLine(y);
        for (int x = 0; x < bitmap.Width(); ++x, p += step)
            if (IsDarkPixel(floor, At(p)))
                Put(p, lifted);
    }
}

void MaskUnchangedPixels(const TImageBitmap& previous, TImageBitmap& current, TImageBitmap& out,
                         int tolerance, int floor) {
    const int prevStep = TrueColourStep(previous);
    const int curStep = TrueColourStep(current);
    const int w = std::min(previous.Width(), current.Width());
    const int h = std::min(previous.Height(), current.Height());
    // out starts as a copy of current, so pixels outside the shared w x h area keep current's
    // colours, unmasked.
    out.Assign(current);
    const TBGR lifted = Grey(floor);
    // The row shortcut compares raw bytes, so it needs 3-byte pixels on both sides and a tolerance
    // of at least 0, under which equal pixels always count as unchanged.
    const bool packedRows = prevStep == 3 && curStep == 3 && tolerance >= 0;
    for (int y = 0; y < h; ++y) {
        const uint8_t* p = previous.ScanLine(y);
        uint8_t* c = current.ScanLine(y);
        uint8_t* o = out.ScanLine(y);
        // Most rows of a still picture did not change at all: without a dark pixel, such a row is
        // unchanged pixel for pixel, all black in out, and current keeps it.
        if (packedRows && std::memcmp(p, c, 3 * static_cast<size_t>(w)) == 0 && !HasDarkPixel(c, w, floor)) {
            std::memset(o, 0, 3 * static_cast<size_t>(w));
            continue;
        }
        for (int x = 0; x < w; ++x, p += prevStep, c += curStep, o += curStep) {
            // The lift comes before the comparison, so a dark pixel is compared as its lifted
            // grey. With floor 40 and tolerance 12, current (10,10,10) becomes (40,40,40); against
            // previous (45,45,45) it is within 12, turns black in out and takes (45,45,45) in
            // current.
            if (IsDarkPixel(floor, At(c))) {
                Put(c, lifted);
                Put(o, lifted);
            }
            if (IsWithinTolerance(At(c), At(p), tolerance)) {
                Put(o, TBGR{});
                Put(c, At(p));
            }
        }
    }
}

void ScaleCropFrame(const TImageBitmap& source, TImageBitmap& target, const TLegacyGeometry& g) {
    if (g.Stretch) {
        target.Assign(source);
        if (target.PixelFormat() != TIEPixelFormat::ie24RGB && !target.IsEmpty())
            target.ConvertTo(TIEPixelFormat::ie24RGB);
        target.ScaleTo(g.Width, g.Height);
        return;
    }
    // The window of the scaled picture, black where it lies outside; the scaled picture is never
    // held whole.
    target.ScaleWindowFrom(source, g.Scale / 100.0, g.MarginX, g.MarginY, g.Width, g.Height);
    if (target.PixelFormat() != TIEPixelFormat::ie24RGB && !target.IsEmpty())
        target.ConvertTo(TIEPixelFormat::ie24RGB);
}

bool CropMissesPicture(const TLegacyGeometry& g, int videoWidth, int videoHeight) {
    if (g.Stretch)
        return false;
    const double factor = g.Scale / 100.0;
    // Example: a 320-pixel-wide video at Scale 20 is 64 pixels wide, so MarginX 64 misses it while
    // 63 still leaves one column.
    return g.MarginX >= Round(videoWidth * factor) || g.MarginY >= Round(videoHeight * factor);
}

void ReduceColorCount(TImageBitmap& bitmap, int colours) {
    TImageProc proc;
    proc.BindBitmap(&bitmap);
    proc.QuantizeColors(colours, kDitherNone);
}

TLegacyDelayClock::TLegacyDelayClock(double frameDurationSec, double speedFactor)
    : frameDurationSec_(frameDurationSec), speedFactor_(speedFactor), accumulated_(-frameDurationSec) {}

int64_t TLegacyDelayClock::Rounded() const {
    return Round(accumulated_ * 100.0 * speedFactor_);
}

// Example at 0.0333 s a picture and factor 1: 0.0333 rounds to 3, leaving 0.0033; the next take
// sees 0.0367, rounds to 4 and leaves -0.0033, so the delays sum to the decoded time.
int64_t TLegacyDelayClock::TakeDelay() {
    const int64_t delay = Rounded();
    // Dividing by the speed factor turns the delay back into decoded seconds: with factor 2 a
    // delay of 8 removes 0.04 s.
    accumulated_ -= static_cast<double>(delay) / 100.0 / speedFactor_;
    return delay;
}

int64_t TLegacyDelayClock::FinalDelay() {
    accumulated_ += frameDurationSec_;
    return Rounded();
}

int StoredGifDelay(int64_t delay, bool isLast, bool loop) {
    if (isLast && !loop)
        return -1;
    // A zero or negative delay becomes 1.
    return static_cast<int>(std::clamp<int64_t>(delay, 1, 65535));
}

int64_t EstimateClipFrames(int64_t clipStart, int64_t clipEnd, double frameDurationSec, int frameStep) {
    // Unset marks hold the extremes of the 64-bit range, so the difference is taken with a check.
    int64_t length = 0;
    if (clipEnd < clipStart || frameStep < 1)
        return 1;
    if (__builtin_sub_overflow(clipEnd, clipStart, &length))
        length = INT64_MAX;
    // The length is divided by 1,000,000 and truncated. Example: 0 to 5,500,000 gives 5, which at
    // 0.04 s and step 1 is 125, so 126 is returned; the + 1 is skipped at INT64_MAX.
    const auto seconds = static_cast<double>(length / 1000000);
    const int64_t n = Round(seconds / frameDurationSec / frameStep);
    return n < INT64_MAX ? n + 1 : n;
}

std::string FrameCountQuestion(const std::string& text, int64_t count) {
    return ReplaceAll(ReplaceAll(text, "1%", std::to_string(count)), "2%", "\r\n");
}

int32_t EstimatePictureCount(bool isMp3, bool hasVideo, int rateNum, int rateDen, int64_t streamDuration,
                             int64_t fileDuration, int32_t keep) {
    // Example: 10,000,000 at 30000/1001 gives about 299.7, rounded to 300. A zero stream duration
    // falls back to the file's; without a video rate, ten pictures a second are assumed.
    if (!isMp3 && hasVideo && rateDen >= 1) {
        const int64_t d = streamDuration > 0 ? streamDuration : fileDuration;
        if (d < 0)
            return keep;
        return Round32(static_cast<double>(d) / 1000000.0 * rateNum / rateDen);
    }
    if (fileDuration < 0)
        return keep;
    return Round32(static_cast<double>(fileDuration) / 1000000.0 * 10);
}

TTrackRange UpdatedTrackRange(int estimate, int currentMax, int currentPosition) {
    // The position keeps its fraction of the old range. Example: 50 of 100 with estimate 300 gives
    // Max 300, PageSize 15, Position 150.
    const double f = currentMax > 0 ? static_cast<double>(currentPosition) / currentMax : 0.0;
    TTrackRange r;
    r.Max = estimate > 0 ? std::min(estimate, kMaxTrackRange) : currentMax;
    r.PageSize = r.Max < 10 ? 2 : r.Max < 100 ? 5 : r.Max / 20;
    r.Position = Round32(r.Max * f);
    return r;
}

} // namespace clipmint::legacy

namespace clipmint::legacy {

void BuildPreviewFrame(const TImageBitmap& picture, TImageBitmap& frame, const TLegacyGeometry& geometry,
                       const TImageBitmap* watermark, int watermarkX, int watermarkY, int colorBits) {
    legacy::ScaleCropFrame(picture, frame, geometry);
    if (frame.IsEmpty())
        return;
    if (IsWatermarkPicture(watermark))
        watermark->BlendOnto(frame, watermarkX, watermarkY);
    // Only the palette size uses the clamped bits (6 give 64 colours). The lift follows the
    // reduction, so dark palette colours are raised too.
    legacy::ReduceColorCount(frame, 1 << std::clamp(colorBits, 1, 8));
    LiftDarkPixels(frame, DarkFloorForBits(colorBits));
}

} // namespace clipmint::legacy
