/*
 * Gives every block and block list their shared behaviour: warnings are forwarded to the owning
 * image with the item or list as sender, a single item can be written to or read from a file, and
 * items are held in an owning vector in file order. Indexed access is range-checked, and removal
 * takes items out of the vector before they are freed.
 */
#include "gifcodec/GifItem.h"

#include "gifcodec/GifImage.h"
#include "platform/core/Exceptions.h"

namespace clipmint {

void TGIFItem::ReportWarning(uint8_t severity, const std::string& text) {
    if (ownerImage_)
        ownerImage_->ReportWarning(this, severity, text);
}

void TGIFItem::WriteToFile(const std::string& fileName) {
    TSafeFileWriter writer(fileName);
    SaveToStream(writer.Stream());
    writer.Commit();
}

void TGIFItem::ReadFromFile(const std::string& fileName) {
    TFileStream stream(fileName, TFileMode::fmOpenRead);
    LoadFromStream(stream);
}

TGIFItem& TGIFList::ItemAt(int index) const {
    if (index < 0 || index >= ItemCount())
        throw EOutOfRange("List index out of bounds (" + std::to_string(index) + ")");
    return *blocks_[static_cast<size_t>(index)];
}

int TGIFList::AppendItem(std::unique_ptr<TGIFItem> item) {
    blocks_.push_back(std::move(item));
    return ItemCount() - 1;
}

void TGIFList::InsertItem(int index, std::unique_ptr<TGIFItem> item) {
    // An index equal to the count is allowed and appends the item.
    if (index < 0 || index > ItemCount())
        throw EOutOfRange("List index out of bounds (" + std::to_string(index) + ")");
    blocks_.insert(blocks_.begin() + index, std::move(item));
}

void TGIFList::DeleteItem(int index) {
    ItemAt(index); // range check
    // Out of the list first, so that the item's destructor sees a consistent list.
    std::unique_ptr<TGIFItem> item = std::move(blocks_[static_cast<size_t>(index)]);
    blocks_.erase(blocks_.begin() + index);
    item.reset();
}

bool TGIFList::DeleteItem(const TGIFItem* item) {
    std::unique_ptr<TGIFItem> taken = RemoveItem(item);
    return taken != nullptr;
}

void TGIFList::ClearItems() {
    // All items leave the list at once and are then freed in list order: each destructor sees a
    // consistent (empty) list, and no item is moved again for every one freed before it.
    std::vector<std::unique_ptr<TGIFItem>> items = std::move(blocks_);
    // A vector that has been moved from is valid but its contents are unspecified, so clearing it
    // makes the list empty for certain.
    blocks_.clear();
    for (auto& item : items)
        item.reset();
}

void TGIFList::DeleteMarked(const std::vector<bool>& marked) {
    std::vector<std::unique_ptr<TGIFItem>> taken;
    size_t kept = 0;
    for (size_t i = 0; i < blocks_.size(); ++i) {
        // Items past the end of marked are kept. For example, with 4 items and marked {false,
        // true}, item 1 is freed and items 0, 2 and 3 stay in that order.
        if (i < marked.size() && marked[i])
            taken.push_back(std::move(blocks_[i]));
        else
            blocks_[kept++] = std::move(blocks_[i]);
    }
    blocks_.resize(kept);
    for (auto& item : taken)
        item.reset();
}

std::unique_ptr<TGIFItem> TGIFList::RemoveItem(const TGIFItem* item) {
    const int index = IndexOf(item);
    if (index < 0)
        return nullptr;
    std::unique_ptr<TGIFItem> taken = std::move(blocks_[static_cast<size_t>(index)]);
    blocks_.erase(blocks_.begin() + index);
    return taken;
}

int TGIFList::IndexOf(const TGIFItem* item) const {
    // Compares addresses, so the first entry holding this very object is found.
    for (size_t i = 0; i < blocks_.size(); ++i)
        if (blocks_[i].get() == item)
            return static_cast<int>(i);
    return -1;
}

void TGIFList::ReportWarning(uint8_t severity, const std::string& text) {
    if (ownerImage_)
        ownerImage_->ReportWarning(this, severity, text);
}

void TGIFList::SaveToStream(TStream& stream) {
    for (const auto& item : blocks_)
        item->SaveToStream(stream);
}

} // namespace clipmint
