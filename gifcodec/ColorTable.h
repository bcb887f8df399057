#pragma once
// GIF colour tables: up to 256 R, G, B entries with a sorted flag. The global table belongs to the
// header, a local table to one frame; both can reorder themselves by how often the pixels use them.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/Bitmap.h"
#include "platform/core/Graphics.h"
#include "platform/core/Stream.h"

namespace clipmint {

class TGIFHeader;
class TGIFSubImage;

inline constexpr int kMaxColors = 256;

// One record a table entry: how many pixels use it, and its index before sorting.
struct TUsageRecord {
    int32_t Count = 0;
    int32_t Index = 0;
};
using TUsageList = std::array<TUsageRecord, kMaxColors>;
// map[old index] = new index.
using TIndexMap = std::array<uint8_t, kMaxColors>;

// The colour's R, G, B bytes as they are (no system colours are resolved).
struct TGIFColor {
    uint8_t Red = 0, Green = 0, Blue = 0;
    friend bool operator==(const TGIFColor&, const TGIFColor&) = default;
};
inline TGIFColor ColorToTriple(TColor c) {
    return {GetRValue(c), GetGValue(c), GetBValue(c)};
}
inline TColor TripleToColor(const TGIFColor& t) {
    return RGBColor(t.Red, t.Green, t.Blue);
}

class TGIFColorMap {
  public:
    TGIFColorMap() = default;
    // Owners free their table with themselves; no change notification follows then.
    virtual ~TGIFColorMap() = default;
    TGIFColorMap(const TGIFColorMap&) = delete;
    TGIFColorMap& operator=(const TGIFColorMap&) = delete;

    int Count() const { return count_; }
    int Capacity() const { return capacity_; }
    bool Sorted() const { return sorted_; }
    void SetSorted(bool value) { sorted_ = value; }
    // Entry i; the caller keeps i below Count().
    TGIFColor Entry(int i) const;
    // The entries in the GIF order, 3 bytes each, Count() of them.
    const uint8_t* Data() const { return entries_.data(); }

    // Frees the entries; no change notification.
    void EmptyTable();
    // Grows the capacity to hold n entries: 16, then multiples of 32, at most 256.
    void ReserveEntries(int n);
    // The entries padded with black to 2^TableBitsPerPixel; nothing for an empty table.
    void WriteTable(TStream& stream) const;
    // Replaces the table with n entries read from the stream; "Premature end of data" on a short read.
    void ReadTable(TStream& stream, int n);
    // Index of an equal entry: the first of a sorted table, the last of an unsorted one; -1 when none.
    int FindColor(TColor color) const;
    void LoadFromPalette(const TPalette& palette);
    // At most 256 quads are taken; the rest are ignored.
    void ImportRGBQuads(const TRGBQuad* quads, int n);
    // The bitmap's own colour table.
    void LoadFromDIBColors(const TBitmap& bitmap);
    // The entries as a palette (empty for an empty table), each with the no-collapse flag.
    TPalette MakePalette() const;
    int AppendColor(TColor color);
    int AppendUniqueColor(TColor color);
    void DeleteColor(int index);
    TColor ColorAt(int index);
    // Reorders by use, remaps the pixels and drops unused entries; False for tables of 0 or 1 entry.
    bool SortByUse();
    int TableBitsPerPixel() const;
    void Assign(const TGIFColorMap& source);

    virtual void ReportWarning(uint8_t severity, const std::string& text) = 0;
    virtual void CountUsage(TUsageList& usage) = 0;
    virtual void RemapIndexes(const TIndexMap& map) = 0;
    virtual bool SortAndTrim() = 0;
    virtual void TableChanged() = 0;

  protected:
    // A usage list with record i = (0, i) for every possible index.
    void InitUsage(TUsageList& usage) const;
    // Adds the pixels' indexes to the use counts; indexes at or beyond the count are not counted.
    void CountPixels(TUsageList& usage, const uint8_t* pixels, size_t n) const;

  private:
    std::vector<uint8_t> entries_;
    int count_ = 0;
    int capacity_ = 0;
    bool sorted_ = false;
};

class TGIFGlobalColorMap final : public TGIFColorMap {
  public:
    explicit TGIFGlobalColorMap(TGIFHeader* header) : header_(header) {}
    TGIFHeader* Header() const { return header_; }
    void ReportWarning(uint8_t severity, const std::string& text) override;
    void CountUsage(TUsageList& usage) override;
    void RemapIndexes(const TIndexMap& map) override;
    bool SortAndTrim() override;
    void TableChanged() override;

  private:
    TGIFHeader* header_;
};

class TGIFLocalColorMap final : public TGIFColorMap {
  public:
    explicit TGIFLocalColorMap(TGIFSubImage* frame) : frame_(frame) {}
    TGIFSubImage* Frame() const { return frame_; }
    void ReportWarning(uint8_t severity, const std::string& text) override;
    void CountUsage(TUsageList& usage) override;
    void RemapIndexes(const TIndexMap& map) override;
    bool SortAndTrim() override;
    void TableChanged() override;

  private:
    TGIFSubImage* frame_;
};

// Remaps a frame's pixels and its transparent index through the map.
void RemapFrameIndexes(TGIFSubImage& frame, const TIndexMap& map);

} // namespace clipmint
