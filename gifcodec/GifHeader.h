#pragma once
// The header of a GIF file (signature, version, logical screen descriptor, global colour table) and
// its trailer byte.
#include <cstdint>
#include <memory>

#include "gifcodec/ColorTable.h"
#include "gifcodec/GifItem.h"

namespace clipmint {

class TGIFHeader final : public TGIFItem {
  public:
    explicit TGIFHeader(TGIFImage* image);

    // The logical screen descriptor, as written.
    uint16_t LogicalScreenWidth = 0;
    uint16_t LogicalScreenHeight = 0;
    uint8_t ScreenFlags = 0;
    uint8_t BackgroundIndex = 0;
    uint8_t PixelAspect = 0;

    TGIFGlobalColorMap& GlobalColorMap() { return *globalColorMap_; }
    const TGIFGlobalColorMap& GlobalColorMap() const { return *globalColorMap_; }

    // Empties the global table and zeroes the descriptor.
    void ResetHeader();
    void Assign(const TGIFHeader& source);
    void Assign(const TGIFColorMap& source);
    // Sets ScreenFlags from the global table and the image's frames.
    void PrepareDescriptor();
    uint8_t RequiredVersion() const override;
    TColor ScreenBackgroundColor();
    int ScreenBitsPerPixel() const { return globalColorMap_->TableBitsPerPixel(); }
    int ScreenColorResolution() const { return ScreenBitsPerPixel() - 1; }

    // Raises "Unsupported GIF version" before writing anything when the image has no frames.
    void SaveToStream(TStream& stream) override;
    // Accepts the signature at the stream position or 4 bytes after it; "Invalid GIF signature" else.
    void LoadFromStream(TStream& stream) override;

  private:
    std::unique_ptr<TGIFGlobalColorMap> globalColorMap_;
};

class TGIFTrailer final : public TGIFItem {
  public:
    using TGIFItem::TGIFItem;
    void SaveToStream(TStream& stream) override;
    // A byte other than 0x3B warns "Invalid Image trailer"; the end of the stream is accepted silently.
    void LoadFromStream(TStream& stream) override;
};

} // namespace clipmint
