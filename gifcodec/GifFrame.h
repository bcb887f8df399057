#pragma once
// TGIFSubImage: one frame of an animated GIF: its rectangle on the logical screen, one colour index
// per pixel, a local colour table and the extension blocks that precede it in the file. Frames are
// made from bitmaps (import) or read from a stream, and write their own part of a GIF file.
#include <cstdint>
#include <memory>
#include <vector>

#include "gifcodec/ColorTable.h"
#include "gifcodec/GifExtensions.h"
#include "gifcodec/GifItem.h"
#include "platform/core/Bitmap.h"

namespace clipmint {

// Largest pixel buffer a frame may hold (GIF allows 65535 x 65535, which no frame of ours needs).
inline constexpr uint64_t kMaxFramePixels = uint64_t{1} << 30;
inline constexpr int kMaxGifDimension = 65535;
// Largest number of pixels all frames of one image read from a stream may hold together. Each frame
// is checked against what is left before its pixels are read, so that a small file declaring many
// large frames is refused instead of taking the memory.
inline constexpr uint64_t kMaxImagePixels = uint64_t{1} << 30;

// A frame's transparency mask: FrameHeight rows of whole 16-bit words, pixel x of a row at bit
// 0x80 shr (x and 7) of byte x shr 3, 1 where the pixel is transparent.
struct TFrameMask {
    int Width = 0;
    int Height = 0;
    int RowBytes = 0;
    std::vector<uint8_t> Bits;
    static int RowBytesFor(int width) { return ((width + 15) >> 4) * 2; }
    bool IsTransparent(int x, int y) const {
        return (Bits[static_cast<size_t>(y) * static_cast<size_t>(RowBytes) + static_cast<size_t>(x >> 3)] &
                (0x80 >> (x & 7))) != 0;
    }
};

// The origins of the tiles of a w x h picture placed at (left, top) and repeated every stepX, stepY
// pixels over the rectangle, column by column. A step of 0 or less gives the first column or row only.
struct TTilePos {
    int X = 0, Y = 0;
    friend bool operator==(const TTilePos&, const TTilePos&) = default;
};
std::vector<TTilePos> TileOrigins(const TRect& rect, int left, int top, int stepX, int stepY);

// The 10-byte image descriptor.
struct TImageDescriptor {
    uint8_t Separator = 0x2C;
    uint16_t Left = 0, Top = 0, Width = 0, Height = 0;
    uint8_t Flags = 0;
};

class TGIFSubImage final : public TGIFItem {
  public:
    explicit TGIFSubImage(TGIFImage* image);
    ~TGIFSubImage() override;

    int FrameLeft() const { return descriptor_.Left; }
    int FrameTop() const { return descriptor_.Top; }
    int FrameWidth() const { return descriptor_.Width; }
    int FrameHeight() const { return descriptor_.Height; }
    void SetFrameLeft(int v) { ApplyFrameBounds(v, FrameTop(), FrameWidth(), FrameHeight()); }
    void SetFrameTop(int v) { ApplyFrameBounds(FrameLeft(), v, FrameWidth(), FrameHeight()); }
    void SetFrameWidth(int v) { ApplyFrameBounds(FrameLeft(), FrameTop(), v, FrameHeight()); }
    void SetFrameHeight(int v) { ApplyFrameBounds(FrameLeft(), FrameTop(), FrameWidth(), v); }
    TRect FrameBounds() const {
        return {FrameLeft(), FrameTop(), FrameLeft() + FrameWidth(), FrameTop() + FrameHeight()};
    }
    const TImageDescriptor& Descriptor() const { return descriptor_; }
    uint8_t DescriptorFlags() const { return descriptor_.Flags; }
    void SetDescriptorFlags(uint8_t flags) { descriptor_.Flags = flags; }

    bool IsEmpty() const;
    TGIFColorMap& EffectiveColorMap();
    bool IsInterlaced() const { return (descriptor_.Flags & 0x40) != 0; }
    int FrameBitsPerPixel() const { return localColorMap_->TableBitsPerPixel(); }
    int ColorResolutionBits() const { return FrameBitsPerPixel() - 1; }
    uint8_t RequiredVersion() const override;

    uint8_t PixelAt(int x, int y);
    uint8_t* FrameRow(int y);
    void EnsurePixels();
    void AllocatePixels();
    void ReleasePixels();
    uint8_t* FramePixels() { return pixels_.empty() ? nullptr : pixels_.data(); }
    const uint8_t* FramePixels() const { return pixels_.empty() ? nullptr : pixels_.data(); }
    int64_t PixelBytes() const { return static_cast<int64_t>(pixels_.size()); }
    // Takes over a buffer of exactly FrameWidth x FrameHeight bytes (used by the optimiser's crop).
    void ReplacePixels(std::vector<uint8_t> pixels);

    TGIFLocalColorMap& LocalColorMap() { return *localColorMap_; }
    const TGIFLocalColorMap& LocalColorMap() const { return *localColorMap_; }
    TGIFExtensionList& Extensions() { return *extensions_; }
    const TGIFExtensionList& Extensions() const { return *extensions_; }

    // Transparent only with a linked graphic control, whose index the transparent pixels hold; a
    // flag left set without that link counts as opaque.
    bool HasTransparency() const { return hasTransparency_ && graphicControl_ != nullptr; }
    void SetHasTransparency(bool value) { hasTransparency_ = value; }
    TGIFGraphicControlExtension* GraphicControl() const { return graphicControl_; }
    void SetGraphicControl(TGIFGraphicControlExtension* gce) { graphicControl_ = gce; }

    bool HasCachedBitmap() const { return cachedBitmap_ != nullptr; }
    TBitmap* CachedBitmap() const { return cachedBitmap_.get(); }
    void CreateCachedBitmap();
    void DropCachedBitmap() { cachedBitmap_.reset(); }

    // Rendering (FrameRender.cpp). The frame's palette: its rendered bitmap's, the one made for it,
    // the web palette when the image dithers, its local table's, else the image's.
    TPalette FramePalette();
    // Replaces the palette made for the frame (an empty one: none); a rendered bitmap of another
    // palette is dropped.
    void SetFramePalette(const TPalette& value);
    // The rendered bitmap, rendered first when missing; nullptr for an empty frame.
    TBitmap* RenderedFrame();
    // New 8-bit bitmaps of the frame: its indexes with FramePalette, or its colours dithered onto
    // the web palette. Both build the transparency mask when one is due.
    std::unique_ptr<TBitmap> RenderPlain();
    std::unique_ptr<TBitmap> RenderDithered();
    // Discards the transparency mask and has the next rendering build it again.
    void DropMask();
    // Renders again when a mask is due; True when the frame has a transparency mask.
    bool MaskAvailable();
    const TFrameMask* TransparencyMask() const { return transparencyMask_.get(); }
    // The frame's rectangle on the logical screen mapped onto a target rectangle.
    TRect ScaleFrameRect(const TRect& target) const;
    // The bitmap takes the rendered bitmap (an empty bitmap for an empty frame).
    void AssignTo(TBitmap& target);

    void ResetFrame();
    // Stores the rectangle, reallocates the pixels when the size changes and grows the logical screen.
    // Values beyond 65535 raise before anything changes.
    void ApplyFrameBounds(int left, int top, int width, int height);

    // Nothing for the frame itself; a copy of another frame; an import of a bitmap.
    void ImportGraphic(const TGIFSubImage& source);
    void ImportGraphic(const TBitmap& source);
    void ImportGraphic(std::nullptr_t) { ResetFrame(); }
    void Assign(const TGIFSubImage& source) { ImportGraphic(source); }
    void Assign(const TBitmap& source) { ImportGraphic(source); }
    // Pixels where the mask is not 0 become transparent, through a black entry appended to the table.
    void ApplyTransparencyMask(const TBitmap& mask);

    void PrepareDescriptor();
    void SaveToStream(TStream& stream) override;
    // The same, given the image's MaxBitsPerPixel, which the frame list works out once for all its
    // frames; -1 has the frame ask its image when it needs it.
    void SaveToStream(TStream& stream, int imageBits);
    void LoadFromStream(TStream& stream) override;
    // Reads the frame; a frame of more than pixelBudget pixels raises "Image frames exceed the
    // memory limit" before its pixels are read.
    void LoadFromStream(TStream& stream, uint64_t pixelBudget);
    // Encodes the pixels; a frame without a table of its own takes imageBits bits a pixel (asking its
    // image when imageBits is -1).
    void EncodePixels(TStream& stream, int imageBits = -1);
    void SaveEmpty(TStream& stream);
    // Reads the image data into one buffer of the frame's size (interlaced rows are put in place
    // within it), whose memory is taken only as the data deliver pixels; a frame whose data end
    // before its last pixel raises "Premature end of data".
    void DecodePixels(TStream& stream);

  private:
    void Progress(TProgressStage stage, uint8_t percent);
    void ImportIndexed(const TBitmap& bitmap);
    void ImportTrueColor(const TBitmap& bitmap);

    std::unique_ptr<TBitmap> RenderFrame(bool dithered);

    std::unique_ptr<TBitmap> cachedBitmap_;
    std::unique_ptr<TFrameMask> transparencyMask_;
    bool maskPending_ = true;
    TPalette cachedPalette_;
    std::vector<uint8_t> pixels_;
    std::unique_ptr<TGIFLocalColorMap> localColorMap_;
    TImageDescriptor descriptor_;
    std::unique_ptr<TGIFExtensionList> extensions_;
    bool hasTransparency_ = false;
    TGIFGraphicControlExtension* graphicControl_ = nullptr;
};

} // namespace clipmint
