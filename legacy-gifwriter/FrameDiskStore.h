#pragma once
// A store on disk for the frames a frame list cannot keep in memory: one file in the system's
// temporary folder, removed from the folder as soon as it is created, so that it vanishes with its
// last handle (when the store is emptied or destroyed, or the program ends in any way).
#include <cstdint>
#include <string>

#include "platform/imaging/ImageBitmap.h"

namespace clipmint::legacy {

// Where one bitmap lies in the store.
struct TStoredFrame {
    int64_t offset = 0;
    int64_t capacity = 0; // bytes reserved, so that a bitmap of the same size can take the place again
};

class TFrameDiskStore {
  public:
    TFrameDiskStore() = default;
    ~TFrameDiskStore();
    TFrameDiskStore(const TFrameDiskStore&) = delete;
    TFrameDiskStore& operator=(const TFrameDiskStore&) = delete;

    // Writes the bitmap, in the place given when it is large enough, else at the end. Raises
    // EFOpenError when the store cannot be created, EWriteError when the disk does not take it.
    TStoredFrame Put(const TImageBitmap& bitmap, const TStoredFrame* place);
    // Reads a bitmap back; EReadError for a damaged store.
    void Get(const TStoredFrame& where, TImageBitmap& bitmap) const;
    // Closes and so removes the file.
    void Clear();
    bool IsOpen() const { return fd_ >= 0; }
    int64_t Size() const { return end_; }

    // The folder the store is made in: TMPDIR when set, else /tmp.
    static std::string TemporaryFolder();

  private:
    void Open();
    int fd_ = -1;
    int64_t end_ = 0;
};

} // namespace clipmint::legacy
