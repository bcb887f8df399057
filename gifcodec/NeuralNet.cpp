#include "gifcodec/NeuralNet.h"

#include "gifcodec/GifError.h"
#include "platform/core/Numeric.h"

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <utility>

namespace clipmint {

namespace {

constexpr int32_t kBiasScale = 65536;
constexpr unsigned kFreqDecayShift = 10; // frequency decays by 1/1024 per sample
constexpr int32_t kWinnerFreqGain = 64;
constexpr int32_t kWinnerBiasCharge = 65536;
constexpr unsigned kBiasShift = 12;
constexpr int32_t kInitAlpha = 1024;
constexpr int32_t kRadiusScale = 64;
constexpr int32_t kRadiusDecrease = 30;
constexpr int32_t kLearningCycles = 100;
constexpr int32_t kNeighbourScale = 262144;
constexpr int32_t kRadPowerScale = 256;
constexpr int32_t kMinSampleFactor = 1;
constexpr int32_t kMaxSampleFactor = 30;
// A far colour: further than 48 (16 a channel) from every neuron. Far colours take over a neuron when at
// least 32 pixels of the picture have them within one group of 3 x 3 x 3 colour cells of 16 x 16 x 16
// values (the strokes of a few letters of small text, whose edges blend into the picture); at most one
// in 4 neurons is given to such colours.
constexpr int32_t kFarColourDistance = 48;
constexpr int64_t kFarColourPixels = 32;
constexpr int32_t kFarColourShare = 4;
constexpr int kCellBits = 4; // 16 cells a channel
constexpr int kCellMask = (1 << kCellBits) - 1;

void InitNeuralNet(TNeuralNet& net) {
    for (int32_t i = 0; i < net.netSize; ++i) {
        const int32_t v = (i * 4096) / net.netSize;
        net.network[static_cast<size_t>(i)] = {v, v, v, 0};
        net.freq[static_cast<size_t>(i)] = kBiasScale / net.netSize;
        net.bias[static_cast<size_t>(i)] = 0;
    }
}

int32_t RadiusInNeurons(int32_t radius) {
    const int32_t rad = radius >> 6;
    return rad <= 1 ? 0 : rad;
}

void ComputeRadPowers(TNeuralNet& net, int32_t alpha, int32_t rad) {
    for (int32_t j = 0; j < rad; ++j)
        net.radPower[static_cast<size_t>(j)] = alpha * (((rad * rad - j * j) * kRadPowerScale) / (rad * rad));
}

void MoveWinningNeuron(TNeuralNet& net, int32_t alpha, int i, int32_t b, int32_t g, int32_t r) {
    auto& n = net.network[static_cast<size_t>(i)];
    n[0] -= ((n[0] - b) * alpha) / kInitAlpha;
    n[1] -= ((n[1] - g) * alpha) / kInitAlpha;
    n[2] -= ((n[2] - r) * alpha) / kInitAlpha;
}

void MoveNeuron(TNeuralNet::TNeuron& n, int32_t a, int32_t b, int32_t g, int32_t r) {
    n[0] -= ((n[0] - b) * a) / kNeighbourScale;
    n[1] -= ((n[1] - g) * a) / kNeighbourScale;
    n[2] -= ((n[2] - r) * a) / kNeighbourScale;
}

void MoveNeighbourNeurons(TNeuralNet& net, int32_t rad, int i, int32_t b, int32_t g, int32_t r) {
    const int lo = std::max(i - rad, -1);
    const int hi = std::min(i + rad, net.netSize);
    int j = i + 1, k = i - 1, m = 1;
    while (j < hi || k > lo) {
        const int32_t a = net.radPower[static_cast<size_t>(m)];
        ++m;
        if (j < hi)
            MoveNeuron(net.network[static_cast<size_t>(j++)], a, b, g, r);
        if (k > lo)
            MoveNeuron(net.network[static_cast<size_t>(k--)], a, b, g, r);
    }
}

int32_t SamplingStep(int32_t lengthCount) {
    if (lengthCount % 499 != 0)
        return 499;
    if (lengthCount % 491 != 0)
        return 491;
    if (lengthCount % 487 != 0)
        return 487;
    return 503;
}

void TrainNet(TNeuralNet& net) {
    net.alphaDec = 30 + (net.sampleFac - 1) / 3;
    const int32_t pixelCount = net.width * net.height;
    const int32_t samples = net.lengthCount / (3 * net.sampleFac);
    const int32_t delta = std::max(samples / kLearningCycles, 1);
    int32_t alpha = kInitAlpha;
    int32_t radius = net.initRadius;
    int32_t rad = RadiusInNeurons(radius);
    ComputeRadPowers(net, alpha, rad);
    const int32_t step = SamplingStep(net.lengthCount);

    int32_t pos = 0;
    for (int32_t i = 1; i <= samples; ++i) {
        const int32_t x = pos % net.width;
        int32_t y = pos / net.width;
        if (y >= net.height)
            y %= net.height;
        const uint8_t* p = net.source->ScanLine(y) + static_cast<size_t>(x) * 3;
        const int32_t b = p[0] << 4, g = p[1] << 4, r = p[2] << 4;
        const int j = FindWinningNeuron(net, b, g, r);
        MoveWinningNeuron(net, alpha, j, b, g, r);
        if (rad != 0)
            MoveNeighbourNeurons(net, rad, j, b, g, r);
        pos += step;
        if (pos >= pixelCount)
            pos -= pixelCount;
        if (i % delta == 0) {
            alpha -= alpha / net.alphaDec;
            radius -= radius / kRadiusDecrease;
            rad = RadiusInNeurons(radius);
            ComputeRadPowers(net, alpha, rad);
        }
    }
}

void RoundNetColors(TNeuralNet& net) {
    for (int32_t i = 0; i < net.netSize; ++i) {
        auto& n = net.network[static_cast<size_t>(i)];
        for (int c = 0; c < 3; ++c)
            n[static_cast<size_t>(c)] = std::clamp(Sar(n[static_cast<size_t>(c)] + 8, 4), 0, 255);
        n[3] = i;
    }
}

int32_t CityBlock(const TNeuralNet::TNeuron& a, const TNeuralNet::TNeuron& b) {
    return std::abs(a[0] - b[0]) + std::abs(a[1] - b[1]) + std::abs(a[2] - b[2]);
}

int32_t NearestNeuronDistance(const TNeuralNet& net, const TNeuralNet::TNeuron& c) {
    int32_t best = std::numeric_limits<int32_t>::max();
    for (const auto& n : net.network)
        best = std::min(best, CityBlock(n, c));
    return best;
}

// Two neurons; second > first. None (-1) when fewer than two are free.
struct TNeuronPair {
    int32_t first = -1, second = -1;
    int32_t distance = std::numeric_limits<int32_t>::max();
};

// The neurons not yet given to a far colour, each with its nearest free partner (the first of equally
// near ones), so that the closest pair is found in one pass after each neuron given. The colours of free
// neurons never change, so only the neurons whose partner was given need a new one.
class TFreeNeurons {
  public:
    explicit TFreeNeurons(const TNeuralNet& net)
        : net_(net), free_(static_cast<size_t>(net.netSize), true), partner_(free_.size(), -1),
          distance_(free_.size(), std::numeric_limits<int32_t>::max()) {
        for (int32_t i = 0; i < net.netSize; ++i)
            FindPartner(i);
    }

    // The closest pair, the first in neuron order among equally close ones.
    TNeuronPair ClosestPair() const {
        TNeuronPair best;
        for (int32_t i = 0; i < net_.netSize; ++i)
            if (free_[static_cast<size_t>(i)] && distance_[static_cast<size_t>(i)] < best.distance)
                best = {i, partner_[static_cast<size_t>(i)], distance_[static_cast<size_t>(i)]};
        return best;
    }

    void Give(int32_t neuron) {
        free_[static_cast<size_t>(neuron)] = false;
        for (int32_t i = 0; i < net_.netSize; ++i)
            if (free_[static_cast<size_t>(i)] && partner_[static_cast<size_t>(i)] == neuron)
                FindPartner(i);
    }

  private:
    void FindPartner(int32_t i) {
        auto& partner = partner_[static_cast<size_t>(i)];
        auto& distance = distance_[static_cast<size_t>(i)];
        partner = -1;
        distance = std::numeric_limits<int32_t>::max();
        for (int32_t j = 0; j < net_.netSize; ++j) {
            if (j == i || !free_[static_cast<size_t>(j)])
                continue;
            const int32_t d =
                CityBlock(net_.network[static_cast<size_t>(i)], net_.network[static_cast<size_t>(j)]);
            if (d < distance) {
                partner = j;
                distance = d;
            }
        }
    }

    const TNeuralNet& net_;
    std::vector<bool> free_;
    std::vector<int32_t> partner_, distance_;
};

// Colours counted in cells of 16 x 16 x 16 values, with the sums that give the mean colour of a group.
struct TColourCell {
    int64_t count = 0;
    std::array<int64_t, 3> sum{};
};

size_t CellOf(int b, int g, int r) {
    return static_cast<size_t>(b << (2 * kCellBits) | g << kCellBits | r);
}

TNeuralNet::TNeuron MeanOf(const TColourCell& cell) {
    TNeuralNet::TNeuron mean{};
    for (size_t c = 0; c < 3; ++c)
        mean[c] = static_cast<int32_t>((cell.sum[c] + cell.count / 2) / cell.count);
    return mean;
}

// Calls f with each of the (up to) 3 x 3 x 3 cells around a cell, itself included.
template <typename F> void ForEachCellAround(size_t centre, F&& f) {
    const int b = static_cast<int>(centre >> (2 * kCellBits));
    const int g = static_cast<int>(centre >> kCellBits) & kCellMask;
    const int r = static_cast<int>(centre) & kCellMask;
    for (int cb = std::max(b - 1, 0); cb <= std::min(b + 1, kCellMask); ++cb)
        for (int cg = std::max(g - 1, 0); cg <= std::min(g + 1, kCellMask); ++cg)
            for (int cr = std::max(r - 1, 0); cr <= std::min(r + 1, kCellMask); ++cr)
                f(CellOf(cb, cg, cr));
}

TColourCell GroupAround(const std::vector<TColourCell>& cells, size_t centre) {
    TColourCell group;
    ForEachCellAround(centre, [&](size_t i) {
        group.count += cells[i].count;
        for (size_t c = 0; c < 3; ++c)
            group.sum[c] += cells[i].sum[c];
    });
    return group;
}

} // namespace

void KeepFarColours(TNeuralNet& net, const TImageBitmap& source) {
    const int32_t most = net.netSize / kFarColourShare;
    if (most == 0)
        return;
    std::vector<TColourCell> cells(size_t{1} << (3 * kCellBits));
    for (int y = 0; y < source.Height(); ++y) {
        const uint8_t* p = source.ScanLine(y);
        for (int x = 0; x < source.Width(); ++x, p += 3) {
            TColourCell& cell =
                cells[CellOf(p[0] >> (8 - kCellBits), p[1] >> (8 - kCellBits), p[2] >> (8 - kCellBits))];
            ++cell.count;
            cell.sum[0] += p[0];
            cell.sum[1] += p[1];
            cell.sum[2] += p[2];
        }
    }
    // Only the cells of far colours stay: a colour near a neuron is served already.
    std::vector<size_t> far;
    for (size_t i = 0; i < cells.size(); ++i) {
        if (cells[i].count == 0)
            continue;
        if (NearestNeuronDistance(net, MeanOf(cells[i])) <= kFarColourDistance)
            cells[i] = {};
        else
            far.push_back(i);
    }
    struct TGroup {
        int64_t count;
        size_t centre;
    };
    std::vector<TGroup> groups;
    for (size_t i : far) {
        const int64_t count = GroupAround(cells, i).count;
        if (count >= kFarColourPixels)
            groups.push_back({count, i});
    }
    // The largest groups first; equal counts in cell order, so a picture always gives the same palette.
    std::stable_sort(groups.begin(), groups.end(),
                     [](const TGroup& a, const TGroup& b) { return a.count > b.count; });
    TFreeNeurons free(net);
    TNeuronPair pair = free.ClosestPair();
    int32_t kept = 0;
    for (const TGroup& candidate : groups) {
        if (kept == most)
            break;
        // Cells an earlier group took are gone; what is left must still be enough.
        const TColourCell group = GroupAround(cells, candidate.centre);
        if (group.count < kFarColourPixels)
            continue;
        // A group an earlier one already brought near keeps that neuron.
        const TNeuralNet::TNeuron colour = MeanOf(group);
        const int32_t distance = NearestNeuronDistance(net, colour);
        if (distance <= kFarColourDistance || pair.distance >= distance)
            continue;
        // The colours of the neuron given up move to its partner, never further than the group was.
        const auto position = static_cast<size_t>(pair.second);
        net.network[position] = {colour[0], colour[1], colour[2], pair.second};
        free.Give(pair.second);
        ++kept;
        pair = free.ClosestPair();
        ForEachCellAround(candidate.centre, [&cells](size_t i) { cells[i] = {}; });
    }
}

namespace {

void WriteNetPalette(const TNeuralNet& net, TBGR* palette) {
    for (int32_t i = 0; i < net.netSize; ++i) {
        const auto& n = net.network[static_cast<size_t>(i)];
        palette[i] = TBGR{static_cast<uint8_t>(n[0]), static_cast<uint8_t>(n[1]), static_cast<uint8_t>(n[2])};
    }
}

void BuildGreenIndex(TNeuralNet& net) {
    int32_t previous = 0, start = 0;
    for (int32_t i = 0; i < net.netSize; ++i) {
        int32_t smallPos = i;
        int32_t smallVal = net.network[static_cast<size_t>(i)][1];
        for (int32_t j = i + 1; j < net.netSize; ++j)
            if (net.network[static_cast<size_t>(j)][1] < smallVal) {
                smallPos = j;
                smallVal = net.network[static_cast<size_t>(j)][1];
            }
        if (smallPos != i)
            std::swap(net.network[static_cast<size_t>(i)], net.network[static_cast<size_t>(smallPos)]);
        if (smallVal != previous) {
            net.greenIndex[static_cast<size_t>(previous)] = (start + i) / 2;
            for (int32_t c = previous + 1; c < smallVal; ++c)
                net.greenIndex[static_cast<size_t>(c)] = i;
            previous = smallVal;
            start = i;
        }
    }
    net.greenIndex[static_cast<size_t>(previous)] = (start + net.maxNetPos) / 2;
    for (int32_t c = previous + 1; c < 256; ++c)
        net.greenIndex[static_cast<size_t>(c)] = net.maxNetPos;
}

// Adds the blue and red differences to a green difference d, and takes the neuron when it is nearer.
void TryNeuron(const TNeuralNet::TNeuron& n, int32_t d, TBGR c, int32_t& bestDist, int& best) {
    d = std::abs(d) + std::abs(n[0] - c.b);
    if (d >= bestDist)
        return;
    d += std::abs(n[2] - c.r);
    if (d >= bestDist)
        return;
    bestDist = d;
    best = n[3];
}

} // namespace

int32_t AutoSampleFactor(int64_t pixels) {
    if (pixels < 2000)
        return 1;
    const double f = 13.0 * static_cast<double>(pixels - 2000) / 148000.0 + 2.0;
    return static_cast<int32_t>(std::clamp<int64_t>(Round(f), kMinSampleFactor, kMaxSampleFactor));
}

int32_t SampleFactorFor(int32_t quality, int64_t pixels) {
    if (quality == -1)
        return AutoSampleFactor(pixels);
    const double f = (100.0 - quality) / 100.0 * 29.0;
    return static_cast<int32_t>(std::clamp<int64_t>(Trunc(f) + 1, kMinSampleFactor, kMaxSampleFactor));
}

int FindWinningNeuron(TNeuralNet& net, int32_t b, int32_t g, int32_t r) {
    // Every sample of the training asks this of all N neurons, so it runs as plain passes over arrays
    // that the compiler turns into vector code: the distances and the frequency and bias updates
    // first, then the smallest of each distance and the first neuron that has it (the same winner as
    // a single loop that takes a neuron only when it is strictly nearer).
    const auto n = static_cast<size_t>(net.netSize);
    std::array<int32_t, 256> dist, biasDist;
    const TNeuralNet::TNeuron* neurons = net.network.data();
    int32_t* bias = net.bias.data();
    int32_t* freq = net.freq.data();
    int32_t bestDist = std::numeric_limits<int32_t>::max();
    int32_t bestBiasDist = bestDist;
    for (size_t i = 0; i < n; ++i) {
        const int32_t d =
            std::abs(neurons[i][0] - b) + std::abs(neurons[i][1] - g) + std::abs(neurons[i][2] - r);
        const int32_t bd = d - Sar(bias[i], kBiasShift);
        dist[i] = d;
        biasDist[i] = bd;
        bestDist = std::min(bestDist, d);
        bestBiasDist = std::min(bestBiasDist, bd);
        const int32_t f = ShrLogical(freq[i], kFreqDecayShift);
        freq[i] -= f;
        bias[i] += f * 1024;
    }
    size_t bestPos = 0;
    while (dist[bestPos] != bestDist)
        ++bestPos;
    size_t bestBiasPos = 0;
    while (biasDist[bestBiasPos] != bestBiasDist)
        ++bestBiasPos;
    freq[bestPos] += kWinnerFreqGain;
    bias[bestPos] -= kWinnerBiasCharge;
    return static_cast<int>(bestBiasPos);
}

std::unique_ptr<TNeuralNet> CreateNeuralNet(const TImageBitmap& source, TBGR* palette, int n,
                                            int32_t quality) {
    if (n < 1 || n > 256)
        RaiseGifError("Palette size must be from 1 to 256 colours");
    if (source.PixelFormat() != TIEPixelFormat::ie24RGB || source.IsEmpty())
        RaiseGifError(gifmsg::sUnsupportedPixelFormat);
    auto net = std::make_unique<TNeuralNet>();
    net->netSize = n;
    net->maxNetPos = n - 1;
    net->initRad = n >> 3;
    net->initRadius = net->initRad * kRadiusScale;
    net->source = &source;
    net->width = source.Width();
    net->height = source.Height();
    // The image limits keep 3 x width x height within 32 bits.
    net->lengthCount = 3 * net->width * net->height;
    net->sampleFac = SampleFactorFor(quality, static_cast<int64_t>(net->width) * net->height);
    net->network.assign(static_cast<size_t>(n), TNeuralNet::TNeuron{});
    net->bias.assign(static_cast<size_t>(n), 0);
    net->freq.assign(static_cast<size_t>(n), 0);
    net->radPower.assign(static_cast<size_t>(net->initRad), 0);
    InitNeuralNet(*net);
    TrainNet(*net);
    RoundNetColors(*net);
    KeepFarColours(*net, source);
    WriteNetPalette(*net, palette);
    BuildGreenIndex(*net);
    return net;
}

int NeuralNetIndex(const TNeuralNet& net, TBGR c) {
    int32_t bestDist = 1000;
    int best = -1;
    int32_t i = net.greenIndex[c.g];
    int32_t j = i - 1;
    while (i < net.netSize || j >= 0) {
        if (i < net.netSize) {
            const auto& n = net.network[static_cast<size_t>(i)];
            const int32_t d = n[1] - c.g;
            if (d >= bestDist)
                i = net.netSize;
            else {
                ++i;
                TryNeuron(n, d, c, bestDist, best);
            }
        }
        if (j >= 0) {
            const auto& n = net.network[static_cast<size_t>(j)];
            const int32_t d = c.g - n[1];
            if (d >= bestDist)
                j = -1;
            else {
                --j;
                TryNeuron(n, d, c, bestDist, best);
            }
        }
    }
    return best;
}

// NeuralNetIndex visits the neurons alternately upwards from start = green index[g] and downwards
// from start - 1, and keeps the first of the nearest it meets. So it returns the neuron of the smallest
// (distance, visiting rank), where the rank of position p is 2 (p - start) upwards and
// 2 (start - p) - 1 downwards; ranks grow along both directions, so neither the order of the visits
// nor a start from another neuron changes the winner, and a direction may stop once its green
// difference alone can no longer beat (or, at a higher rank, tie) the best so far.
int TNeuralNetLookup::Index(TBGR c) {
    const auto& net = net_.network;
    const int32_t n = net_.netSize;
    const int32_t start = net_.greenIndex[c.g];
    auto rankOf = [start](int32_t p) { return p >= start ? 2 * (p - start) : 2 * (start - p) - 1; };
    auto distOf = [&c](const TNeuralNet::TNeuron& e) {
        return std::abs(e[0] - c.b) + std::abs(e[1] - c.g) + std::abs(e[2] - c.r);
    };
    int32_t best = last_ < n ? last_ : start;
    int32_t bestDist = distOf(net[static_cast<size_t>(best)]);
    int32_t bestRank = rankOf(best);
    auto consider = [&](int32_t p) {
        const auto& e = net[static_cast<size_t>(p)];
        int32_t d = std::abs(e[1] - c.g) + std::abs(e[0] - c.b);
        if (d > bestDist)
            return;
        d += std::abs(e[2] - c.r);
        if (d > bestDist)
            return;
        const int32_t r = rankOf(p);
        if (d < bestDist || r < bestRank) {
            best = p;
            bestDist = d;
            bestRank = r;
        }
    };
    for (int32_t p = start; p < n; ++p) {
        const int32_t gd = net[static_cast<size_t>(p)][1] - c.g;
        if (gd > bestDist || (gd == bestDist && rankOf(p) > bestRank))
            break;
        consider(p);
    }
    for (int32_t p = start - 1; p >= 0; --p) {
        const int32_t gd = c.g - net[static_cast<size_t>(p)][1];
        if (gd > bestDist || (gd == bestDist && rankOf(p) > bestRank))
            break;
        consider(p);
    }
    last_ = best;
    return net[static_cast<size_t>(best)][3];
}

} // namespace clipmint
