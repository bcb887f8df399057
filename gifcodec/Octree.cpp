/*
 * Builds a palette by octree reduction: AddColor walks each colour down to a leaf and adds it to
 * that leaf's sums, then merges inner nodes until the leaf count is back within the limit, and
 * FillColorTable reads the leaves' means. CreateNode keeps, per level, a list of inner nodes
 * newest first, and MergeDeepestNode takes from the deepest non-empty list, so every node it
 * merges has only leaf children.
 */
#include "gifcodec/Octree.h"

#include <algorithm>

namespace clipmint {

TColorQuantizer::TColorQuantizer(int colorLimit, int treeDepth)
    : colorLimit_(std::max(colorLimit, 1)), treeDepth_(std::clamp(treeDepth, 0, 8)) {
    root_ = CreateNode(0);
}

// Inner nodes join the front of their level's list; level is always below treeDepth_ here, so the
// index stays within the 8 lists.
std::unique_ptr<TOctreeNode> TColorQuantizer::CreateNode(int level) {
    auto node = std::make_unique<TOctreeNode>();
    if (level == treeDepth_) {
        node->Leaf = true;
        ++leafTotal_;
    } else {
        node->NextInLevel = levelLists_[static_cast<size_t>(level)];
        levelLists_[static_cast<size_t>(level)] = node.get();
    }
    return node;
}

void TColorQuantizer::AddColorToTree(uint8_t red, uint8_t green, uint8_t blue) {
    TOctreeNode* node = root_.get();
    for (int level = 0; !node->Leaf; ++level) {
        const int shift = 7 - level;
        // Bit 7 - level of red, green and blue, in that order, picks one of 8 children: at level
        // 0, red 0x80, green 0x00 and blue 0xFF give 4 | 0 | 1 = child 5.
        const size_t child = static_cast<size_t>((((red >> shift) & 1) << 2) | (((green >> shift) & 1) << 1) |
                                                 ((blue >> shift) & 1));
        if (!node->Child[child])
            node->Child[child] = CreateNode(level + 1);
        node = node->Child[child].get();
    }
    node->Pixels += 1;
    node->SumRed += red;
    node->SumGreen += green;
    node->SumBlue += blue;
}

void TColorQuantizer::AddColor(uint8_t red, uint8_t green, uint8_t blue) {
    AddColorToTree(red, green, blue);
    while (leafTotal_ > colorLimit_ && root_ && !root_->Leaf)
        MergeDeepestNode();
}

void TColorQuantizer::AddImageColors(TDIB& reader) {
    const TBitmap& bitmap = reader.Bitmap();
    const int height = bitmap.Height(), width = bitmap.Width();
    for (int y = 0; y < height; ++y) {
        const uint8_t* p = reader.RowAddress(y);
        for (int x = 0; x < width; ++x, p += 3)
            AddColor(p[2], p[1], p[0]);
    }
}

void TColorQuantizer::MergeDeepestNode() {
    int level = treeDepth_ - 1;
    while (level > 0 && levelLists_[static_cast<size_t>(level)] == nullptr)
        --level;
    TOctreeNode* node = levelLists_[static_cast<size_t>(level)];
    if (!node)
        return;
    levelLists_[static_cast<size_t>(level)] = node->NextInLevel;
    node->NextInLevel = nullptr;
    int children = 0;
    for (auto& child : node->Child) {
        if (!child)
            continue;
        node->Pixels += child->Pixels;
        node->SumRed += child->SumRed;
        node->SumGreen += child->SumGreen;
        node->SumBlue += child->SumBlue;
        child.reset();
        ++children;
    }
    node->Leaf = true;
    // The node replaces its children as one leaf: folding 3 children lowers the total by 2.
    leafTotal_ -= children - 1;
}

void TColorQuantizer::CollectLeafColors(const TOctreeNode& node, std::vector<TRGBQuad>& out) {
    if (node.Leaf) {
        TRGBQuad q;
        // Means are truncated, and the division runs only for a leaf holding pixels.
        if (node.Pixels > 0)
            q = {static_cast<uint8_t>(node.SumBlue / node.Pixels),
                 static_cast<uint8_t>(node.SumGreen / node.Pixels),
                 static_cast<uint8_t>(node.SumRed / node.Pixels), 0};
        out.push_back(q);
        return;
    }
    for (const auto& child : node.Child)
        if (child)
            CollectLeafColors(*child, out);
}

std::vector<TRGBQuad> TColorQuantizer::FillColorTable() const {
    std::vector<TRGBQuad> out;
    if (root_)
        CollectLeafColors(*root_, out);
    return out;
}

} // namespace clipmint
