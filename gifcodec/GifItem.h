#pragma once
// The two bases of the codec's block model: TGIFItem for every block of a GIF file and TGIFList for
// every owning list of blocks, plus the codec's event types.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Events.h"
#include "platform/core/Stream.h"

namespace clipmint {

class TGIFImage;

// A warning of the codec: the object that noticed it, its severity (always 1) and its text.
using TGIFWarningEvent = std::function<void(const void* sender, uint8_t severity, const std::string& text)>;
// Progress of a long operation: sender, stage, percent done, whether to redraw now, the operation's text.
using TGIFProgressEvent = std::function<void(const void* sender, TProgressStage stage, uint8_t percent,
                                             bool redrawNow, const std::string& text)>;

class TGIFItem {
  public:
    explicit TGIFItem(TGIFImage* image) : ownerImage_(image) {}
    virtual ~TGIFItem() = default;
    TGIFItem(const TGIFItem&) = delete;
    TGIFItem& operator=(const TGIFItem&) = delete;

    TGIFImage* OwnerImage() const { return ownerImage_; }

    // 1 for GIF87a, 2 for GIF89a.
    virtual uint8_t RequiredVersion() const { return 1; }
    // Forwards to the owning image with this item as sender; dropped without an image.
    virtual void ReportWarning(uint8_t severity, const std::string& text);
    virtual void SaveToStream(TStream& stream) = 0;
    virtual void LoadFromStream(TStream& stream) = 0;

    // Writes the item alone to a file, safely: a failed write leaves any existing file as it was.
    void WriteToFile(const std::string& fileName);
    void ReadFromFile(const std::string& fileName);

  private:
    TGIFImage* ownerImage_;
};

// An owning list of blocks in file order. Items leave it through DeleteItem, ClearItems or
// RemoveItem, each exactly once; destroying the list frees what it still holds.
class TGIFList {
  public:
    explicit TGIFList(TGIFImage* image) : ownerImage_(image) {}
    virtual ~TGIFList() { ClearItems(); }
    TGIFList(const TGIFList&) = delete;
    TGIFList& operator=(const TGIFList&) = delete;

    TGIFImage* OwnerImage() const { return ownerImage_; }

    // The item at the index; EOutOfRange "List index out of bounds (i)" outside the list.
    TGIFItem& ItemAt(int index) const;
    int ItemCount() const { return static_cast<int>(blocks_.size()); }
    // Appends; the list owns the item from then on. Returns its index.
    int AppendItem(std::unique_ptr<TGIFItem> item);
    // Puts the item at the index (0 to ItemCount()); the list owns it from then on.
    void InsertItem(int index, std::unique_ptr<TGIFItem> item);
    // Takes the item out of the list, then frees it.
    void DeleteItem(int index);
    // Deletes the item if it is in the list; returns whether it was.
    bool DeleteItem(const TGIFItem* item);
    void ClearItems();
    // Takes out every item whose index is marked (`marked` holds one flag an item), keeping the others
    // in order, then frees the taken ones in list order. One pass, however many go.
    void DeleteMarked(const std::vector<bool>& marked);
    // Takes the item out without freeing it and hands it back (nothing when it is not listed).
    std::unique_ptr<TGIFItem> RemoveItem(const TGIFItem* item);
    int IndexOf(const TGIFItem* item) const;

    virtual void ReportWarning(uint8_t severity, const std::string& text);
    // Each item's SaveToStream in list order.
    virtual void SaveToStream(TStream& stream);

  private:
    std::vector<std::unique_ptr<TGIFItem>> blocks_;
    TGIFImage* ownerImage_;
};

} // namespace clipmint
