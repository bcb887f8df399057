#pragma once
// TMultiImageView: the legacy program's frame list. Each entry holds a true-colour frame and its save
// parameters (TIOParams); MultiIO() writes the list as an animated GIF. The frames' memory is bounded:
// once the bitmaps in memory would pass the budget, further ones go to a store on disk in the
// system's temporary folder, which is removed when the list is emptied or destroyed. A 24-bit frame
// made mostly of runs of one colour (the black of the unchanged pixels of a still picture) is kept
// packed into its runs, and counts against the budget at its packed size.
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "legacy-gifwriter/FrameDiskStore.h"
#include "legacy-gifwriter/IOParams.h"
#include "platform/imaging/ImageBitmap.h"

namespace clipmint::legacy {

class TMultiImageIO;

// Bytes of frame pixels a frame list keeps in memory before it moves frames to disk.
inline constexpr int64_t kFrameListMemoryBudget = int64_t{256} << 20;

class TMultiImageView {
  public:
    explicit TMultiImageView(int64_t memoryBudget = kFrameListMemoryBudget);
    ~TMultiImageView();
    TMultiImageView(const TMultiImageView&) = delete;
    TMultiImageView& operator=(const TMultiImageView&) = delete;

    // Empties the list and removes its disk store.
    void RemoveAllImages();
    int ImageTotal() const { return static_cast<int>(entries_.size()); }
    // A new entry with an empty bitmap and reset parameters; returns its index.
    int AppendEmptyImage();
    // Stores a copy of the bitmap as entry i. Raises EOutOfRange for an index outside the list, and
    // EFOpenError / EWriteError when a frame beyond the budget cannot be stored on disk.
    void PutImage(int index, const TImageBitmap& bitmap);
    // The same, taking the bitmap over instead of copying it when it stays in memory.
    void PutImage(int index, TImageBitmap&& bitmap);
    // Copies entry i into bitmap.
    void GetImage(int index, TImageBitmap& bitmap) const;
    // Entry i for reading: the list's own bitmap when it is in memory, else entry i read into scratch.
    // Valid until the entry or scratch changes.
    const TImageBitmap& ImageToRead(int index, TImageBitmap& scratch) const;
    TIOParams& ImageParams(int index);

    // Selection, for saving only the selected images.
    void SetSelected(int index, bool selected);
    int SelectedImageCount() const;
    // The index of the k-th selected image.
    int SelectedImage(int k) const;

    // The list's writer, made on first use with the list's OnProgress and OnFinishWork.
    TMultiImageIO& MultiIO();
    TIEProgressEvent OnProgress;
    TIENotifyEvent OnFinishWork;

    int64_t MemoryBudget() const { return budget_; }
    // Bytes of frame pixels held in memory, and the size of the disk store.
    int64_t MemoryInUse() const { return inMemory_; }
    int64_t DiskStoreSize() const { return store_.Size(); }
    bool IsOnDisk(int index) const;
    bool IsPacked(int index) const;

  private:
    // A 24-bit frame without alpha plane as runs of equal pixels and stretches of others.
    struct TPackedFrame {
        int width = 0;
        int height = 0;
        std::vector<uint8_t> bytes;
    };
    struct TEntry {
        TIOParams params;
        std::optional<TImageBitmap> bitmap; // in memory
        std::optional<TPackedFrame> packed; // in memory, packed
        std::optional<TStoredFrame> stored; // on disk
        bool selected = false;
    };
    static std::optional<TPackedFrame> Pack(const TImageBitmap& bitmap);
    static void Unpack(const TPackedFrame& packed, TImageBitmap& bitmap);
    static int64_t BytesInMemory(const TEntry& e);
    template <typename Bitmap> void Put(int index, Bitmap&& bitmap);
    TEntry& At(int index);
    const TEntry& At(int index) const;

    int64_t budget_;
    int64_t inMemory_ = 0;
    std::vector<TEntry> entries_;
    TFrameDiskStore store_;
    std::unique_ptr<TMultiImageIO> io_;
};

} // namespace clipmint::legacy
