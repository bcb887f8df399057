#include "legacy-gifwriter/MultiImageView.h"

#include <string>
#include <utility>

#include "legacy-gifwriter/MultiImageIO.h"
#include "platform/core/Exceptions.h"

namespace clipmint::legacy {

namespace {
int64_t BitmapBytes(const TImageBitmap& b) {
    const int64_t pixels = int64_t{b.Width()} * b.Height();
    return pixels * BytesPerPixel(b.PixelFormat()) + (b.HasAlphaChannel() ? pixels : 0);
}
} // namespace

TMultiImageView::TMultiImageView(int64_t memoryBudget) : budget_(memoryBudget) {}

TMultiImageView::~TMultiImageView() = default;

void TMultiImageView::RemoveAllImages() {
    entries_.clear();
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
    const int64_t bytes = BitmapBytes(bitmap);
    const int64_t freed = e.bitmap ? BitmapBytes(*e.bitmap) : 0;
    if (inMemory_ - freed + bytes <= budget_) {
        e.bitmap = std::forward<Bitmap>(bitmap);
        inMemory_ += bytes - freed;
        // The old copy on disk, if any, stays as a place the entry can take again.
        return;
    }
    const TStoredFrame stored = store_.Put(bitmap, e.stored ? &*e.stored : nullptr);
    e.stored = stored;
    if (e.bitmap) {
        e.bitmap.reset();
        inMemory_ -= freed;
    }
}

void TMultiImageView::GetImage(int index, TImageBitmap& bitmap) const {
    const TEntry& e = At(index);
    if (e.bitmap)
        bitmap = *e.bitmap;
    else if (e.stored)
        store_.Get(*e.stored, bitmap);
    else
        bitmap.Clear();
}

const TImageBitmap& TMultiImageView::ImageToRead(int index, TImageBitmap& scratch) const {
    const TEntry& e = At(index);
    if (e.bitmap)
        return *e.bitmap;
    GetImage(index, scratch);
    return scratch;
}

bool TMultiImageView::IsOnDisk(int index) const {
    const TEntry& e = At(index);
    return !e.bitmap && e.stored;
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
    if (!io_) {
        io_ = std::make_unique<TMultiImageIO>(this);
        io_->OnProgress = OnProgress;
        io_->OnFinishWork = OnFinishWork;
    }
    return *io_;
}

} // namespace clipmint::legacy
