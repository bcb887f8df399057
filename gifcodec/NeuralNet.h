#pragma once
// The neural-network quantizer: a one-dimensional self-organising map of N neurons trained on a sample
// of the image's pixels (taken with a fixed prime step, so the same image always gives the same
// palette), then sorted by green so that a lookup can stop early.
#include "platform/imaging/ImageBitmap.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace clipmint {

class TNeuralNet {
  public:
    using TNeuron = std::array<int32_t, 4>; // blue, green, red, palette index

    int32_t netSize = 0;    // N
    int32_t maxNetPos = 0;  // N - 1
    int32_t initRad = 0;    // N shr 3
    int32_t initRadius = 0; // (N shr 3) * 64
    int32_t alphaDec = 0;   // 30 + (sampling factor - 1) div 3
    const TImageBitmap* source = nullptr;
    int32_t lengthCount = 0; // 3 * width * height
    int32_t sampleFac = 1;   // 1 to 30
    std::vector<TNeuron> network;
    std::array<int32_t, 256> greenIndex{};
    std::vector<int32_t> bias;
    std::vector<int32_t> freq;
    std::vector<int32_t> radPower; // N shr 3 entries
    int32_t width = 0;
    int32_t height = 0;
};

// Sampling factor for an image of the given pixel count: 1 below 2000 pixels, then rising to 30.
int32_t AutoSampleFactor(int64_t pixels);
// Sampling factor for a quality setting: -1 asks AutoSampleFactor; always within 1 to 30.
int32_t SampleFactorFor(int32_t quality, int64_t pixels);

// Trains the network of N neurons (1 to 256) on a 24-bit image and writes palette entries 0 to N - 1.
std::unique_ptr<TNeuralNet> CreateNeuralNet(const TImageBitmap& source, TBGR* palette, int n,
                                            int32_t quality);
// Index of the palette entry nearest to the colour by city-block distance.
int NeuralNetIndex(const TNeuralNet& engine, TBGR c);

// NeuralNetIndex for the pixels of one picture, faster: the search starts from the neuron the previous
// lookup chose (neighbouring pixels are alike), whose distance then cuts the search short. It gives
// the same index as NeuralNetIndex for every colour: the nearest neuron, and among equally near ones
// the one NeuralNetIndex meets first. One per picture and thread; the engine must outlive it.
class TNeuralNetLookup {
  public:
    explicit TNeuralNetLookup(const TNeuralNet& engine) : net_(engine) {}
    int Index(TBGR c);

  private:
    const TNeuralNet& net_;
    int32_t last_ = 0; // position of the last neuron chosen
};

// The training steps, open to tests. Colours are in network units (channel value x 16).
int FindWinningNeuron(TNeuralNet& net, int32_t b, int32_t g, int32_t r);

// After training, on the rounded network: the network learns from how often colours occur, so a colour
// unlike the rest of the picture that covers only a few dozen pixels (white text on a large frame) wins
// too few samples to hold a neuron, and the many samples around it drag the neuron that had it away.
// Colours further than 48 from every neuron are grouped (3 x 3 x 3 cells of 16 x 16 x 16 values); each
// group of 32 pixels or more takes over one of the two nearest neurons (its mean colour replaces the
// later of them) when those two are nearer each other than the group is to any neuron; larger groups
// first, at most N / 4 of them.
void KeepFarColours(TNeuralNet& net, const TImageBitmap& source);

} // namespace clipmint
