/*
 * Keeps a frame list's bitmaps within a memory budget. Put tries Pack first; the packed or plain
 * size is charged to inMemory_ if it fits, otherwise the frame goes to the disk store and the
 * entry's memory is released. GetImage and ImageToRead read back whichever form the entry holds,
 * unpacking packed frames through Unpack. The packed form is a sequence of count-prefixed run and
 * stretch records built by Pack with PutCount and PutStretch.
 */
#include "legacy-gifwriter/MultiImageView.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>

#include "legacy-gifwriter/MultiImageIO.h"
#include "platform/core/Exceptions.h"

namespace clipmint::legacy {

namespace {

int64_t BitmapBytes(const TImageBitmap& b) {
    const int64_t pixels = int64_t{b.Width()} * b.Height();
    // An alpha plane counts one byte per pixel; e.g. a 640x480 24-bit frame without alpha is
    // 921600 bytes.
    return pixels * BytesPerPixel(b.PixelFormat()) + (b.HasAlphaChannel() ? pixels : 0);
}

// The packed form: records of a 16-bit count, low byte first, then pixels (B, G, R). A count with the
// top bit set is a run of (count & 0x7FFF) + 1 copies of the one pixel that follows; otherwise
// count + 1 pixels follow as they are.
constexpr size_t kLongestRecord = 0x8000;
constexpr uint16_t kRunFlag = 0x8000;
// Runs shorter than this stay in the stretch around them.
constexpr size_t kShortestRun = 4;
// A frame is packed only when that takes at most this share of its bytes; the rest are not worth the
// unpacking (a moving camera picture gives up early, after a quarter of its pixels at most).
constexpr int64_t kPackedShare = 4;

// Unpacking gives a true-colour bitmap a black palette, so only a bitmap with one is packed.
bool HasBlackPalette(const TImageBitmap& bitmap) {
    const auto& palette = bitmap.Palette();
    return std::all_of(palette.begin(), palette.end(), [](TBGR c) { return c == TBGR{}; });
}

uint32_t PixelAt(const uint8_t* p, size_t i) {
    p += 3 * i;
    // Pixels are compared as 24-bit values, first byte lowest.
    return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16;
}

void PutCount(std::vector<uint8_t>& out, size_t count, uint16_t flag) {
    // The stored count is one less than the length, so lengths 1 to 32768 fit 15 bits; e.g. a run
    // of 32768 is stored as 0xFFFF.
    const auto c = static_cast<uint16_t>((count - 1) | flag);
    out.push_back(static_cast<uint8_t>(c & 0xFF));
    out.push_back(static_cast<uint8_t>(c >> 8));
}

void PutStretch(std::vector<uint8_t>& out, const uint8_t* pixels, size_t from, size_t to) {
    while (from < to) {
        // Long stretches split at 32768 pixels per record.
        const size_t n = std::min(to - from, kLongestRecord);
        PutCount(out, n, 0);
        out.insert(out.end(), pixels + 3 * from, pixels + 3 * (from + n));
        from += n;
    }
}

} // namespace

std::optional<TMultiImageView::TPackedFrame> TMultiImageView::Pack(const TImageBitmap& bitmap) {
    if (bitmap.IsEmpty() || bitmap.PixelFormat() != TIEPixelFormat::ie24RGB || bitmap.HasAlphaChannel() ||
        !HasBlackPalette(bitmap))
        return std::nullopt;
    const size_t count = static_cast<size_t>(bitmap.Width()) * static_cast<size_t>(bitmap.Height());
    // The packed bytes may be at most a quarter of the plain size, e.g. 230400 bytes for the
    // 640x480 frame above.
    const auto limit = static_cast<size_t>(BitmapBytes(bitmap) / kPackedShare);
    const uint8_t* pixels = bitmap.Bits();
    TPackedFrame packed{bitmap.Width(), bitmap.Height(), {}};
    std::vector<uint8_t>& out = packed.bytes;
    size_t stretch = 0; // first pixel not yet written
    size_t i = 0;
    while (i < count) {
        const uint32_t v = PixelAt(pixels, i);
        size_t j = i + 1;
        while (j < count && PixelAt(pixels, j) == v)
            ++j;
        // A run of 3 or fewer pixels stays inside the surrounding stretch, and stretch keeps
        // pointing at its start.
        if (j - i >= kShortestRun) {
            PutStretch(out, pixels, stretch, i);
            // A run longer than one record splits; e.g. 40000 equal pixels give runs of 32768 and
            // 7232, each followed by the pixel.
            for (size_t from = i; from < j; from += kLongestRecord) {
                PutCount(out, std::min(j - from, kLongestRecord), kRunFlag);
                out.insert(out.end(), pixels + 3 * i, pixels + 3 * i + 3);
            }
            stretch = j;
        }
        i = j;
        // The check counts bytes written plus 3 bytes per pixel of the pending stretch, so a frame
        // with few runs is given up as soon as it passes the limit.
        if (out.size() + 3 * (i - stretch) > limit)
            return std::nullopt;
    }
    PutStretch(out, pixels, stretch, count);
    out.shrink_to_fit();
    return packed;
}

void TMultiImageView::Unpack(const TPackedFrame& packed, TImageBitmap& bitmap) {
    // A bitmap of matching size and form is reused; on a normal return every pixel has been
    // overwritten.
    if (bitmap.Width() != packed.width || bitmap.Height() != packed.height ||
        bitmap.PixelFormat() != TIEPixelFormat::ie24RGB || bitmap.HasAlphaChannel() ||
        !HasBlackPalette(bitmap))
        bitmap.Allocate(packed.width, packed.height, TIEPixelFormat::ie24RGB);
    uint8_t* d = bitmap.Bits();
    uint8_t* const end = d + 3 * static_cast<size_t>(packed.width) * static_cast<size_t>(packed.height);
    const uint8_t* s = packed.bytes.data();
    const uint8_t* const last = s + packed.bytes.size();
    while (s + 2 <= last) {
        const auto c = static_cast<uint16_t>(s[0] | s[1] << 8);
        s += 2;
        const size_t n = (c & 0x7FFF) + size_t{1};
        const bool run = (c & kRunFlag) != 0;
        const size_t in = run ? 3 : 3 * n;
        // A record that would run past the input or the output ends unpacking, and the check below
        // then raises EReadError.
        if (static_cast<size_t>(last - s) < in || static_cast<size_t>(end - d) < 3 * n)
            break;
        if (run && s[0] == s[1] && s[1] == s[2]) {
            std::memset(d, s[0], 3 * n); // black, white or a grey
            d += 3 * n;
        } else if (run) {
            for (size_t k = 0; k < n; ++k, d += 3)
                std::memcpy(d, s, 3);
        } else {
            std::memcpy(d, s, in);
            d += in;
        }
        s += in;
    }
    // Both ends must meet exactly; a short or surplus record stream raises EReadError.
    if (d != end || s != last)
        throw EReadError();
}

int64_t TMultiImageView::BytesInMemory(const TEntry& e) {
    if (e.bitmap)
        return BitmapBytes(*e.bitmap);
    // A frame held only on disk counts 0 against the budget.
    return e.packed ? static_cast<int64_t>(e.packed->bytes.size()) : 0;
}

TMultiImageView::TMultiImageView(int64_t memoryBudget) : budget_(memoryBudget) {}

TMultiImageView::~TMultiImageView() = default;

void TMultiImageView::RemoveAllImages() {
    entries_.clear();
    // shrink_to_fit releases the entries' storage as well as emptying it.
    entries_.shrink_to_fit();
    inMemory_ = 0;
    store_.Clear();
}

int TMultiImageView::AppendEmptyImage() {
    entries_.emplace_back();
    return ImageTotal() - 1;
}

TMultiImageView::TEntry& TMultiImageView::At(int index) {
    if (index < 0 || index >= ImageTotal())
        throw EOutOfRange("List index out of bounds (" + std::to_string(index) + ")");
    return entries_[static_cast<size_t>(index)];
}

const TMultiImageView::TEntry& TMultiImageView::At(int index) const {
    // The const form shares the bounds check of the non-const one.
    return const_cast<TMultiImageView*>(this)->At(index);
}

void TMultiImageView::PutImage(int index, const TImageBitmap& bitmap) {
    Put(index, bitmap);
}

void TMultiImageView::PutImage(int index, TImageBitmap&& bitmap) {
    Put(index, std::move(bitmap));
}

template <typename Bitmap> void TMultiImageView::Put(int index, Bitmap&& bitmap) {
    TEntry& e = At(index);
    std::optional<TPackedFrame> packed = Pack(bitmap);
    const int64_t bytes = packed ? static_cast<int64_t>(packed->bytes.size()) : BitmapBytes(bitmap);
    const int64_t freed = BytesInMemory(e);
    // The entry's current in-memory bytes are taken off first, so a replacement is charged only
    // the difference.
    if (inMemory_ - freed + bytes <= budget_) {
        if (packed) {
            e.packed = std::move(packed);
            e.bitmap.reset();
        } else {
            e.bitmap = std::forward<Bitmap>(bitmap);
            e.packed.reset();
        }
        inMemory_ += bytes - freed;
        // The old copy on disk, if any, stays as a place the entry can take again.
        return;
    }
    // Passing the old stored slot lets the store reuse it; the entry then holds only the disk
    // form, and its memory bytes are released.
    const TStoredFrame stored = store_.Put(bitmap, e.stored ? &*e.stored : nullptr);
    e.stored = stored;
    e.bitmap.reset();
    e.packed.reset();
    inMemory_ -= freed;
}

void TMultiImageView::GetImage(int index, TImageBitmap& bitmap) const {
    const TEntry& e = At(index);
    // In-memory forms are checked before the stored one, since an entry back in memory can keep
    // its old disk copy.
    if (e.bitmap)
        bitmap = *e.bitmap;
    else if (e.packed)
        Unpack(*e.packed, bitmap);
    else if (e.stored)
        store_.Get(*e.stored, bitmap);
    else
        bitmap.Clear();
}

const TImageBitmap& TMultiImageView::ImageToRead(int index, TImageBitmap& scratch) const {
    const TEntry& e = At(index);
    // Only a plain in-memory bitmap is returned in place; packed and stored frames are read into
    // scratch.
    if (e.bitmap)
        return *e.bitmap;
    GetImage(index, scratch);
    return scratch;
}

bool TMultiImageView::IsOnDisk(int index) const {
    const TEntry& e = At(index);
    return !e.bitmap && !e.packed && e.stored;
}

bool TMultiImageView::IsPacked(int index) const {
    return At(index).packed.has_value();
}

TIOParams& TMultiImageView::ImageParams(int index) {
    return At(index).params;
}

void TMultiImageView::SetSelected(int index, bool selected) {
    At(index).selected = selected;
}

int TMultiImageView::SelectedImageCount() const {
    int n = 0;
    for (const TEntry& e : entries_)
        n += e.selected ? 1 : 0;
    return n;
}

int TMultiImageView::SelectedImage(int k) const {
    for (int i = 0; i < ImageTotal(); ++i)
        if (entries_[static_cast<size_t>(i)].selected && k-- == 0)
            return i;
    throw EOutOfRange("List index out of bounds (" + std::to_string(k) + ")");
}

TMultiImageIO& TMultiImageView::MultiIO() {
    // The handlers are copied once, when the writer is made; later changes to the list's
    // OnProgress or OnFinishWork do not reach it.
    if (!io_) {
        io_ = std::make_unique<TMultiImageIO>(this);
        io_->OnProgress = OnProgress;
        io_->OnFinishWork = OnFinishWork;
    }
    return *io_;
}

} // namespace clipmint::legacy
