/*
 * Reduces a 24-bit picture to at most N colours. Every pixel, coarsened to 32 levels per channel,
 * is counted twice: into per-channel histograms of box 0, which covers the whole cube, and into a
 * 32768-cell colour histogram. The box with the largest error is then cut again and again, each
 * time along whichever channel leaves the two halves the smallest summed error. The lower half's
 * histograms are rebuilt from the cell histogram and subtracted from the upper half. Each box's
 * mean becomes its palette entry, and an inverse table built after the last split sends each cell
 * of a box to that box's number.
 */
#include "gifcodec/BoxSplitQuantizer.h"

#include "gifcodec/GifError.h"
#include "platform/core/Numeric.h"

#include <algorithm>

namespace clipmint {

namespace {

// The score of a channel that cannot be cut; no real score (at most about 721) reaches it.
constexpr double kFailedScore = 17523.6;

// Pixels are stored blue, green, red, and each byte keeps its top five bits, so 200 falls in bin
// 25. Only box 0 gets per-channel counts here; every later box gets its counts from the cell
// histogram.
void BuildColorHistogram(TBoxSplitQuantizer& q) {
    TColorBox& box0 = q.boxes[0];
    for (int y = 0; y < q.source->Height(); ++y) {
        const uint8_t* p = q.source->ScanLine(y);
        for (int x = 0; x < q.source->Width(); ++x, p += 3) {
            const int b = p[0] >> 3, g = p[1] >> 3, r = p[2] >> 3;
            ++box0.hist[bcRed][r];
            ++box0.hist[bcGreen][g];
            ++box0.hist[bcBlue][b];
            ++q.histogram[static_cast<size_t>(BoxCellOf(r, g, b))];
        }
    }
}

// Shrinks each channel's bounds to the bins that hold pixels.
void ShrinkBounds(TColorBox& box) {
    // A channel with no pixels keeps its bounds; otherwise the bounds become the first occupied
    // bin and one past the last, so occupied bins 3 and 9 give 3 and 10.
    for (int c = 0; c < 3; ++c) {
        int lo = -1, hi = -1;
        for (int j = 0; j < kBoxBins; ++j)
            if (box.hist[c][j] != 0) {
                if (lo < 0)
                    lo = j;
                hi = j + 1;
            }
        if (lo >= 0) {
            box.lower[c] = lo;
            box.upper[c] = hi;
        }
    }
}

void BuildVarianceBoxes(TBoxSplitQuantizer& q) {
    TColorBox& box0 = q.boxes[0];
    box0.lower = {0, 0, 0};
    box0.upper = {kBoxBins, kBoxBins, kBoxBins};
    box0.count = q.pixelCount;
    ComputeBoxStats(box0, q.pixelCount);
    q.boxCount = 1;
    // Each pass either adds a box or zeroes the error of a box that would not split, so the loop
    // ends at N boxes or when no error is above zero, possibly with fewer than N boxes.
    while (q.boxCount < q.colorCount) {
        int pick = -1;
        double best = 0.0;
        for (int i = 0; i < q.boxCount; ++i)
            if (q.boxes[static_cast<size_t>(i)].error > best) {
                best = q.boxes[static_cast<size_t>(i)].error;
                pick = i;
            }
        if (pick < 0)
            break;
        if (SplitBox(q, pick, q.boxCount))
            ++q.boxCount;
    }
}

void BuildInverseTable(TBoxSplitQuantizer& q) {
    for (int i = 0; i < q.boxCount; ++i) {
        const TColorBox& box = q.boxes[static_cast<size_t>(i)];
        // Halves stay inside their parent and on opposite sides of the cut, so no two boxes share
        // a cell; a cell outside every box keeps 0.
        for (int r = box.lower[bcRed]; r < box.upper[bcRed]; ++r)
            for (int g = box.lower[bcGreen]; g < box.upper[bcGreen]; ++g)
                for (int b = box.lower[bcBlue]; b < box.upper[bcBlue]; ++b)
                    q.inverse[static_cast<size_t>(BoxCellOf(r, g, b))] = static_cast<uint8_t>(i);
    }
}

// A bin is eight levels wide, so a mean of 12.6 bins rounds to 13 and gives 104.
uint8_t BinToChannel(double mean) {
    return static_cast<uint8_t>(Round(mean) * 8);
}

} // namespace

// Per channel the error adds s2 - mean² · count, the squared bin distances from the mean: one
// pixel each at bins 0 and 2 gives 4 - 1 · 2 = 2. Dividing by the whole picture's pixel count lets
// boxes with more pixels weigh more.
void ComputeBoxStats(TColorBox& box, int32_t pixelCount) {
    box.error = 0.0;
    if (box.count == 0)
        return;
    for (int c = 0; c < 3; ++c) {
        double s1 = 0.0, s2 = 0.0;
        for (int j = box.lower[c]; j < box.upper[c]; ++j) {
            const double h = box.hist[c][j];
            s1 += j * h;
            s2 += static_cast<double>(j) * j * h;
        }
        box.mean[c] = s1 / box.count;
        box.error += s2 - box.mean[c] * box.mean[c] * box.count;
    }
    box.error /= pixelCount;
}

bool SplitBoxOnAxis(const TBoxSplitQuantizer& engine, const TColorBox& box, int channel, TColorBox& lowerHalf,
                    TColorBox& upperHalf) {
    const int lo = box.lower[channel], hi = box.upper[channel];
    if (lo + 1 == hi)
        return false;
    const double mean = box.mean[channel];
    const int32_t n = box.count;
    const auto& h = box.hist[channel];
    // Candidate cuts run from midway between the lower bound and the mean to midway between the
    // mean and the upper bound: lo 4, mean 10, hi 20 give 7 to 15.
    const int a = static_cast<int>(Round((lo + mean) * 0.5));
    // Every pixel of the box lies below hi, so the scan always stops by hi - 1: the limit only keeps
    // it inside the histogram.
    const int b = std::min(static_cast<int>(Round((hi + mean) * 0.5)), hi - 1);
    // The bins under a are counted first, so at each step below holds every pixel up to bin j.
    int64_t below = 0;
    for (int j = lo; j < a; ++j)
        below += h[static_cast<size_t>(j)];
    double m = 0.0, best = -1.0;
    int cut = a;
    int64_t nlow = n;
    for (int j = a; j <= b; ++j) {
        below += h[static_cast<size_t>(j)];
        // A cut leaving no pixel above is never scored; if the first candidate already does this,
        // nlow stays n and the split fails below.
        if (below == n)
            break;
        m += static_cast<double>(j) * h[static_cast<size_t>(j)] / n;
        const double d = (mean - m) * (mean - m);
        // best starts at -1, so the first scored bin is taken even at score 0.
        const double score = static_cast<double>(below) / static_cast<double>(n - below) * d;
        if (score > best) {
            best = score;
            cut = j;
            nlow = below;
        }
    }
    // Both halves start as copies of the box, so the upper half's counts come out by subtraction.
    lowerHalf = box;
    upperHalf = box;
    lowerHalf.count = static_cast<int32_t>(nlow);
    upperHalf.count = static_cast<int32_t>(n - nlow);
    if (lowerHalf.count == 0 || upperHalf.count == 0)
        return false;
    lowerHalf.upper[channel] = cut + 1;
    upperHalf.lower[channel] = cut + 1;

    // Adding each cell of the lower range to the lower half and taking it from the upper half
    // turns the copied counts into the two halves' own counts.
    for (auto& ch : lowerHalf.hist)
        ch.fill(0);
    for (int r = lowerHalf.lower[bcRed]; r < lowerHalf.upper[bcRed]; ++r)
        for (int g = lowerHalf.lower[bcGreen]; g < lowerHalf.upper[bcGreen]; ++g)
            for (int bb = lowerHalf.lower[bcBlue]; bb < lowerHalf.upper[bcBlue]; ++bb) {
                const int32_t cnt = engine.histogram[static_cast<size_t>(BoxCellOf(r, g, bb))];
                if (cnt == 0)
                    continue;
                lowerHalf.hist[bcRed][r] += cnt;
                lowerHalf.hist[bcGreen][g] += cnt;
                lowerHalf.hist[bcBlue][bb] += cnt;
                upperHalf.hist[bcRed][r] -= cnt;
                upperHalf.hist[bcGreen][g] -= cnt;
                upperHalf.hist[bcBlue][bb] -= cnt;
            }
    ShrinkBounds(lowerHalf);
    ShrinkBounds(upperHalf);
    ComputeBoxStats(lowerHalf, engine.pixelCount);
    ComputeBoxStats(upperHalf, engine.pixelCount);
    return true;
}

bool SplitBox(TBoxSplitQuantizer& engine, int boxIndex, int newIndex) {
    TColorBox& box = engine.boxes[static_cast<size_t>(boxIndex)];
    // A zeroed error keeps BuildVarianceBoxes from picking this box again.
    if (box.error == 0.0 || box.count == 0) {
        box.error = 0.0;
        return false;
    }
    TColorBox lowers[3], uppers[3];
    int winner = -1;
    double bestScore = 0.0;
    // Ties in summed error go to the earlier channel, in the order red, green, blue.
    for (int c = 0; c < 3; ++c) {
        const bool ok = SplitBoxOnAxis(engine, box, c, lowers[c], uppers[c]);
        const double score = ok ? lowers[c].error + uppers[c].error : kFailedScore;
        if (ok && (winner < 0 || score < bestScore)) {
            winner = c;
            bestScore = score;
        }
    }
    if (winner < 0) {
        box.error = 0.0;
        return false;
    }
    // The lower half keeps the box's slot, so box numbers already given stay in place.
    box = lowers[winner];
    engine.boxes[static_cast<size_t>(newIndex)] = uppers[winner];
    return true;
}

std::unique_ptr<TBoxSplitQuantizer> CreateBoxSplit(const TImageBitmap& source, TBGR* palette, int n) {
    if (n < 1 || n > 256)
        RaiseGifError("Palette size must be from 1 to 256 colours");
    if (source.PixelFormat() != TIEPixelFormat::ie24RGB || source.IsEmpty())
        RaiseGifError(gifmsg::sUnsupportedPixelFormat);
    auto q = std::make_unique<TBoxSplitQuantizer>();
    q->histogram.assign(kBoxCells, 0);
    q->boxes.assign(256, TColorBox{});
    q->inverse.assign(kBoxCells, 0);
    q->pixelCount = static_cast<int32_t>(static_cast<int64_t>(source.Width()) * source.Height());
    q->colorCount = n;
    q->source = &source;
    q->width = static_cast<uint16_t>(source.Width());
    q->height = static_cast<uint16_t>(source.Height());
    BuildColorHistogram(*q);
    BuildVarianceBoxes(*q);
    for (int i = 0; i < q->boxCount; ++i) {
        const TColorBox& box = q->boxes[static_cast<size_t>(i)];
        palette[i] = TBGR{BinToChannel(box.mean[bcBlue]), BinToChannel(box.mean[bcGreen]),
                          BinToChannel(box.mean[bcRed])};
    }
    BuildInverseTable(*q);
    return q;
}

int BoxSplitIndex(const TBoxSplitQuantizer& engine, TBGR c) {
    return engine.inverse[static_cast<size_t>(BoxCellOf(c.r >> 3, c.g >> 3, c.b >> 3))];
}

} // namespace clipmint
