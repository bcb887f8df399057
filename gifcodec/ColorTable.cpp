/*
 * Keeps a GIF colour table as flat R, G, B bytes with a count, a capacity and a sorted flag, and
 * lets it be loaded, searched, edited and written. Edits end in TableChanged, through which the
 * global table clears its image's palette and a local table clears its frame's. SortByUse ties the
 * base class to its owner: CountUsage tallies the pixels of the frames that use the table, and
 * SortUsageList orders the tallies. RemapIndexes then rewrites those frames' pixels and
 * transparent indexes, and finally the entries themselves move and unused ones are dropped.
 */
#include "gifcodec/ColorTable.h"

#include <algorithm>
#include <cstring>

#include "gifcodec/GifError.h"
#include "gifcodec/GifExtensions.h"
#include "gifcodec/GifFrame.h"
#include "gifcodec/GifHeader.h"
#include "gifcodec/GifImage.h"
#include "gifcodec/StreamPrimitives.h"

namespace clipmint {

namespace {

// Sorts records lo..hi by use count, descending. The order of equal counts decides the bytes of the
// written table, so this is exactly the original quicksort (unstable), not a library sort.
void SortUsageList(TUsageList& list, int lo, int hi) {
    int i;
    do {
        i = lo;
        int j = hi;
        const int32_t pivot = list[static_cast<size_t>(static_cast<unsigned>(lo + hi) >> 1)].Count;
        do {
            while (list[static_cast<size_t>(i)].Count > pivot)
                ++i;
            while (list[static_cast<size_t>(j)].Count < pivot)
                --j;
            if (i <= j) {
                std::swap(list[static_cast<size_t>(i)], list[static_cast<size_t>(j)]);
                ++i;
                --j;
            }
        } while (i <= j);
        // Only the left part recurses; the right part i..hi is handled by the next pass of the
        // outer loop instead of a second recursive call.
        if (lo < j)
            SortUsageList(list, lo, j);
        lo = i;
    } while (i < hi);
}

} // namespace

TGIFColor TGIFColorMap::Entry(int i) const {
    const uint8_t* p = entries_.data() + static_cast<size_t>(i) * 3;
    return {p[0], p[1], p[2]};
}

void TGIFColorMap::EmptyTable() {
    entries_.clear();
    entries_.shrink_to_fit();
    count_ = 0;
    capacity_ = 0;
    sorted_ = false;
}

// A request below the capacity changes nothing. For example, n = 17 gives (17 + 31) / 32 × 32 =
// 32, and n = 100 gives 128. For n = 300 the result is 320, then held to 256. The resize keeps the
// existing bytes and zeroes new ones.
void TGIFColorMap::ReserveEntries(int n) {
    if (n < capacity_)
        return;
    int cap = n <= 16 ? 16 : (n + 31) / 32 * 32;
    cap = std::min(cap, kMaxColors);
    capacity_ = cap;
    entries_.resize(static_cast<size_t>(cap) * 3, 0);
}

// Count() entries are written, followed by black triples up to 2^TableBitsPerPixel entries, since
// a GIF table holds a power of two entries.
void TGIFColorMap::WriteTable(TStream& stream) const {
    if (count_ == 0)
        return;
    stream.WriteBuffer(entries_.data(), static_cast<int64_t>(count_) * 3);
    static const uint8_t black[3] = {0, 0, 0};
    for (int i = count_; i < (1 << TableBitsPerPixel()); ++i)
        stream.WriteBuffer(black, 3);
}

// n is held to 0..256. count_ is set only after the read, so a short read that throws leaves an
// empty table, with the capacity already reserved.
void TGIFColorMap::ReadTable(TStream& stream, int n) {
    EmptyTable();
    n = std::clamp(n, 0, kMaxColors);
    ReserveEntries(n);
    ReadExactly(stream, entries_.data(), static_cast<int64_t>(n) * 3);
    count_ = n;
}

int TGIFColorMap::FindColor(TColor color) const {
    const TGIFColor t = ColorToTriple(color);
    if (sorted_) {
        for (int i = 0; i < count_; ++i)
            if (Entry(i) == t)
                return i;
    } else {
        for (int i = count_ - 1; i >= 0; --i)
            if (Entry(i) == t)
                return i;
    }
    return -1;
}

void TGIFColorMap::LoadFromPalette(const TPalette& palette) {
    EmptyTable();
    const int n = std::min<int>(static_cast<int>(palette.size()), kMaxColors);
    if (n == 0)
        return;
    ReserveEntries(n);
    for (int i = 0; i < n; ++i) {
        uint8_t* p = entries_.data() + static_cast<size_t>(i) * 3;
        p[0] = palette[static_cast<size_t>(i)].peRed;
        p[1] = palette[static_cast<size_t>(i)].peGreen;
        p[2] = palette[static_cast<size_t>(i)].peBlue;
    }
    count_ = n;
    TableChanged();
}

// TRGBQuad stores blue, green, red, so the bytes are reordered into the table's red, green, blue.
void TGIFColorMap::ImportRGBQuads(const TRGBQuad* quads, int n) {
    EmptyTable();
    n = std::min(n, kMaxColors);
    if (n <= 0)
        return;
    ReserveEntries(n);
    for (int i = 0; i < n; ++i) {
        uint8_t* p = entries_.data() + static_cast<size_t>(i) * 3;
        p[0] = quads[i].rgbRed;
        p[1] = quads[i].rgbGreen;
        p[2] = quads[i].rgbBlue;
    }
    count_ = n;
    TableChanged();
}

// The palette entries are turned into quads and back again through ImportRGBQuads, so a non-empty
// table sends TableChanged twice.
void TGIFColorMap::LoadFromDIBColors(const TBitmap& bitmap) {
    EmptyTable();
    std::vector<TRGBQuad> quads;
    for (const TPaletteEntry& e : bitmap.Palette())
        quads.push_back({e.peBlue, e.peGreen, e.peRed, 0});
    ImportRGBQuads(quads.data(), static_cast<int>(quads.size()));
    TableChanged();
}

TPalette TGIFColorMap::MakePalette() const {
    TPalette pal;
    for (int i = 0; i < count_; ++i) {
        const TGIFColor c = Entry(i);
        pal.push_back({c.Red, c.Green, c.Blue, 4 /* PC_NOCOLLAPSE */});
    }
    return pal;
}

// Clears the sorted flag, since a colour added at the end can break the order. Raises an error at
// 256 entries instead of growing.
int TGIFColorMap::AppendColor(TColor color) {
    if (count_ >= kMaxColors)
        RaiseGifError(gifmsg::sTooManyColors);
    if (count_ >= capacity_)
        ReserveEntries(count_ + 1);
    const TGIFColor t = ColorToTriple(color);
    uint8_t* p = entries_.data() + static_cast<size_t>(count_) * 3;
    p[0] = t.Red;
    p[1] = t.Green;
    p[2] = t.Blue;
    const int index = count_++;
    sorted_ = false;
    TableChanged();
    return index;
}

int TGIFColorMap::AppendUniqueColor(TColor color) {
    const int i = FindColor(color);
    return i >= 0 ? i : AppendColor(color);
}

void TGIFColorMap::DeleteColor(int index) {
    if (index < 0 || index >= count_)
        RaiseGifError(gifmsg::sBadColorIndex);
    std::memmove(entries_.data() + static_cast<size_t>(index) * 3,
                 entries_.data() + static_cast<size_t>(index + 1) * 3,
                 static_cast<size_t>(count_ - index - 1) * 3);
    --count_;
    sorted_ = false;
    TableChanged();
}

// An out-of-range index only warns and then answers entry 0; it raises an error only when there is
// no entry 0, that is, when the table is empty.
TColor TGIFColorMap::ColorAt(int index) {
    if (index < 0 || index >= count_) {
        ReportWarning(1, gifmsg::sBadColorIndex);
        if (count_ == 0)
            RaiseGifError(gifmsg::sEmptyColorMap);
        index = 0;
    }
    return TripleToColor(Entry(index));
}

int TGIFColorMap::TableBitsPerPixel() const {
    return BitsForColors(count_);
}

// Takes the source's capacity, count and sorted flag. The buffer is sized to that capacity, only
// the counted entries are copied, and the rest are zero.
void TGIFColorMap::Assign(const TGIFColorMap& source) {
    if (&source == this)
        return; // assigning a table to itself must not empty it
    EmptyTable();
    capacity_ = source.capacity_;
    count_ = source.count_;
    sorted_ = source.sorted_;
    entries_.assign(static_cast<size_t>(capacity_) * 3, 0);
    std::copy_n(source.entries_.begin(), static_cast<size_t>(count_) * 3, entries_.begin());
    TableChanged();
}

void TGIFColorMap::InitUsage(TUsageList& usage) const {
    for (int i = 0; i < kMaxColors; ++i)
        usage[static_cast<size_t>(i)] = {0, i};
}

void TGIFColorMap::CountPixels(TUsageList& usage, const uint8_t* pixels, size_t n) const {
    for (size_t i = 0; i < n; ++i)
        if (pixels[i] < count_)
            ++usage[pixels[i]].Count;
}

// For example, three entries used 5, 9 and 0 times sort to the records (9, 1), (5, 0), (0, 2).
// That gives map[1] = 0, map[0] = 1 and map[2] = 2. The pixels are remapped, entry k moves to
// map[k], and the count becomes 2 at the first zero-use record.
bool TGIFColorMap::SortByUse() {
    if (count_ <= 1)
        return false;
    sorted_ = true;
    TUsageList usage;
    CountUsage(usage);
    SortUsageList(usage, 0, count_ - 1);

    bool identity = true;
    for (int i = 0; i < count_; ++i)
        if (usage[static_cast<size_t>(i)].Index != i)
            identity = false;
    // When the order is unchanged, nothing is remapped or trimmed, so unused trailing entries
    // stay.
    if (identity)
        return true;

    // Indexes at or beyond the count (which no valid frame holds) keep their value.
    TIndexMap map;
    for (int i = 0; i < kMaxColors; ++i)
        map[static_cast<size_t>(i)] = static_cast<uint8_t>(i);
    for (int i = 0; i < count_; ++i)
        map[static_cast<size_t>(usage[static_cast<size_t>(i)].Index)] = static_cast<uint8_t>(i);
    RemapIndexes(map);

    // Entries are moved from a snapshot, because moving them in place would overwrite entries not
    // yet moved.
    std::array<uint8_t, kMaxColors * 3> snapshot{};
    std::copy_n(entries_.begin(), static_cast<size_t>(count_) * 3, snapshot.begin());
    for (int k = 0; k < count_; ++k)
        std::copy_n(snapshot.begin() + k * 3, 3, entries_.begin() + map[static_cast<size_t>(k)] * 3);

    // Counts are sorted in descending order, so the first zero-use record starts a run of unused
    // entries, which is cut off.
    int newCount = count_;
    for (int i = 0; i < count_; ++i)
        if (usage[static_cast<size_t>(i)].Count == 0) {
            newCount = i;
            break;
        }
    count_ = newCount;
    TableChanged();
    return true;
}

// The map covers all 256 byte values, so any pixel byte can be looked up.
void RemapFrameIndexes(TGIFSubImage& frame, const TIndexMap& map) {
    uint8_t* p = frame.FramePixels();
    const int64_t n = frame.PixelBytes();
    for (int64_t i = 0; i < n; ++i)
        p[i] = map[p[i]];
    // Every graphic control block of the frame names a colour of this table, also a second one that
    // readers ignore: its index must keep naming the same colour.
    TGIFExtensionList& extensions = frame.Extensions();
    for (int e = 0; e < extensions.ItemCount(); ++e)
        if (auto* gce = dynamic_cast<TGIFGraphicControlExtension*>(&extensions.ExtensionAt(e));
            gce && gce->TransparentFlag())
            gce->SetTransparentIndex(map[gce->TransparentIndex()]);
}

// ---- the header's global table ----

void TGIFGlobalColorMap::ReportWarning(uint8_t severity, const std::string& text) {
    if (TGIFImage* image = header_->OwnerImage())
        image->ReportWarning(this, severity, text);
}

void TGIFGlobalColorMap::CountUsage(TUsageList& usage) {
    InitUsage(usage);
    TGIFImage* image = header_->OwnerImage();
    if (!image)
        return;
    for (int f = 0; f < image->FrameCount(); ++f) {
        TGIFSubImage& frame = image->FrameAt(f);
        // Only frames whose effective table is this one, and which have pixels, are counted;
        // frames using another table do not affect the order.
        if (&frame.EffectiveColorMap() == this && frame.FramePixels())
            CountPixels(usage, frame.FramePixels(), static_cast<size_t>(frame.PixelBytes()));
    }
}

void TGIFGlobalColorMap::RemapIndexes(const TIndexMap& map) {
    TGIFImage* image = header_->OwnerImage();
    if (!image)
        return;
    for (int f = 0; f < image->FrameCount(); ++f) {
        TGIFSubImage& frame = image->FrameAt(f);
        if (&frame.EffectiveColorMap() == this)
            RemapFrameIndexes(frame, map);
    }
}

bool TGIFGlobalColorMap::SortAndTrim() {
    TGIFImage* image = header_->OwnerImage();
    // Without an owner image or any frames there are no pixels to count, so the table is left as
    // it is.
    if (!image || image->FrameCount() == 0)
        return false;
    return SortByUse();
}

void TGIFGlobalColorMap::TableChanged() {
    if (TGIFImage* image = header_->OwnerImage())
        image->SetPalette({});
}

// ---- a frame's local table ----

void TGIFLocalColorMap::ReportWarning(uint8_t severity, const std::string& text) {
    if (TGIFImage* image = frame_->OwnerImage())
        image->ReportWarning(this, severity, text);
}

void TGIFLocalColorMap::CountUsage(TUsageList& usage) {
    InitUsage(usage);
    if (frame_->FramePixels())
        CountPixels(usage, frame_->FramePixels(), static_cast<size_t>(frame_->PixelBytes()));
}

void TGIFLocalColorMap::RemapIndexes(const TIndexMap& map) {
    RemapFrameIndexes(*frame_, map);
}

bool TGIFLocalColorMap::SortAndTrim() {
    return SortByUse();
}

void TGIFLocalColorMap::TableChanged() {
    if (frame_)
        frame_->SetFramePalette({});
}

} // namespace clipmint
