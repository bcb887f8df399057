#pragma once
// The octree colour quantizer: every pixel walks down a tree by one bit of each channel a level
// until it reaches a leaf, which sums the colours it receives; whenever there are more leaves than
// colours wanted, the newest inner node of the deepest level folds its children into itself. The
// leaves' mean colours become the palette.
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "gifcodec/Dib.h"
#include "platform/core/Graphics.h"

namespace clipmint {

struct TOctreeNode {
    bool Leaf = false;
    // 64 bits, so that the sums of a leaf holding every pixel of the largest bitmap cannot overflow.
    uint64_t Pixels = 0;
    uint64_t SumRed = 0;
    uint64_t SumGreen = 0;
    uint64_t SumBlue = 0;
    TOctreeNode* NextInLevel = nullptr; // the level's list of inner nodes, newest first
    std::array<std::unique_ptr<TOctreeNode>, 8> Child;
};

class TColorQuantizer {
  public:
    // At most colorLimit leaves (at least 1); leaves at level treeDepth (0 to 8).
    TColorQuantizer(int colorLimit, int treeDepth);
    TColorQuantizer(const TColorQuantizer&) = delete;
    TColorQuantizer& operator=(const TColorQuantizer&) = delete;

    // Adds every pixel of the reader's 24-bit rows, top row first, merging as soon as there are more
    // leaves than ColorLimit.
    void AddImageColors(TDIB& reader);
    void AddColor(uint8_t red, uint8_t green, uint8_t blue);
    // The leaves' mean colours in tree order (children 0 to 7), black for a leaf without pixels.
    std::vector<TRGBQuad> FillColorTable() const;

    int LeafTotal() const { return leafTotal_; }
    int ColorLimit() const { return colorLimit_; }
    int TreeDepth() const { return treeDepth_; }

  private:
    std::unique_ptr<TOctreeNode> CreateNode(int level);
    void AddColorToTree(uint8_t red, uint8_t green, uint8_t blue);
    void MergeDeepestNode();
    static void CollectLeafColors(const TOctreeNode& node, std::vector<TRGBQuad>& out);

    std::unique_ptr<TOctreeNode> root_;
    int leafTotal_ = 0;
    std::array<TOctreeNode*, 8> levelLists_{};
    int colorLimit_;
    int treeDepth_;
};

} // namespace clipmint
