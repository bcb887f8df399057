#pragma once
// GIF extension blocks. Each block belongs to the frame it precedes in the file and lives in that
// frame's extension list: graphic control (delay, disposal, transparency), plain text, comment and
// application blocks, with the NETSCAPE2.0 loop block and a holder for unknown application data.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "gifcodec/GifItem.h"
#include "gifcodec/StreamPrimitives.h"

namespace clipmint {

class TGIFSubImage;
class TGIFExtension;

// What the original expressed with class references: how to make and how to resolve one
// extension class. Classes are compared by the address of their descriptor.
struct TGIFExtensionClass {
    const char* Name;
    std::unique_ptr<TGIFExtension> (*Create)(TGIFSubImage& frame);
    // Given the stream just behind the label, the class that should read the block: itself, another
    // class, or nullptr.
    const TGIFExtensionClass* (*ResolveClass)(const TGIFExtensionClass& self, TStream& stream);
};

using TGIFAppIdentifier = std::array<uint8_t, 11>;

class TGIFExtension : public TGIFItem {
  public:
    explicit TGIFExtension(TGIFSubImage& frame);
    TGIFSubImage& OwnerFrame() const { return *ownerFrame_; }

    uint8_t RequiredVersion() const override { return 2; }
    virtual uint8_t ExtensionLabel() const = 0;
    virtual const TGIFExtensionClass& ClassInfo() const = 0;
    // Writes 0x21 and the label.
    void SaveToStream(TStream& stream) override;

  protected:
    // Reads and checks 0x21 and the label.
    void ReadIntroducer(TStream& stream);

  private:
    TGIFSubImage* ownerFrame_;
};

enum TDisposalMethod : uint8_t {
    dpUnspecified = 0,
    dpKeep = 1,
    dpRestoreBackground = 2,
    dpRestorePrevious = 3
};

class TGIFGraphicControlExtension final : public TGIFExtension {
  public:
    explicit TGIFGraphicControlExtension(TGIFSubImage& frame);
    ~TGIFGraphicControlExtension() override;
    static const TGIFExtensionClass& Class();
    const TGIFExtensionClass& ClassInfo() const override { return Class(); }
    uint8_t ExtensionLabel() const override { return 0xF9; }

    bool TransparentFlag() const { return (controlFlags_ & 0x01) != 0; }
    void SetTransparentFlag(bool value);
    bool UserInputFlag() const { return (controlFlags_ & 0x02) != 0; }
    uint8_t DisposalMethod() const { return (controlFlags_ >> 2) & 7; }
    void SetDisposalMethod(uint8_t value) {
        controlFlags_ = static_cast<uint8_t>((controlFlags_ & 0xE3) | ((value << 2) & 0x1C));
    }
    uint16_t FrameDelay() const { return frameDelay_; }
    void SetFrameDelay(uint16_t value) { frameDelay_ = value; }
    uint8_t TransparentIndex() const { return transparentIndex_; }
    // An index beyond the frame's effective table warns "Invalid color index" and stores 0.
    void SetTransparentIndex(uint8_t value);
    uint8_t ControlFlags() const { return controlFlags_; }

    // Always the canonical 8 bytes 21 F9 04 flags delay index 00.
    void SaveToStream(TStream& stream) override;
    void LoadFromStream(TStream& stream) override;

  private:
    uint8_t controlFlags_ = 0;
    uint16_t frameDelay_ = 0;
    uint8_t transparentIndex_ = 0;
};

class TGIFTextExtension final : public TGIFExtension {
  public:
    explicit TGIFTextExtension(TGIFSubImage& frame) : TGIFExtension(frame) {}
    static const TGIFExtensionClass& Class();
    const TGIFExtensionClass& ClassInfo() const override { return Class(); }
    uint8_t ExtensionLabel() const override { return 0x01; }

    TStringList TextLines;
    uint16_t TextGridLeft = 0, TextGridTop = 0, TextGridWidth = 0, TextGridHeight = 0;
    uint8_t CharCellWidth = 0, CharCellHeight = 0, TextForeIndex = 0, TextBackIndex = 0;

    void SaveToStream(TStream& stream) override;
    void LoadFromStream(TStream& stream) override;
};

class TGIFCommentExtension final : public TGIFExtension {
  public:
    explicit TGIFCommentExtension(TGIFSubImage& frame) : TGIFExtension(frame) {}
    static const TGIFExtensionClass& Class();
    const TGIFExtensionClass& ClassInfo() const override { return Class(); }
    uint8_t ExtensionLabel() const override { return 0xFE; }

    TStringList CommentLines;

    void SaveToStream(TStream& stream) override;
    void LoadFromStream(TStream& stream) override;
};

class TGIFApplicationExtension : public TGIFExtension {
  public:
    explicit TGIFApplicationExtension(TGIFSubImage& frame) : TGIFExtension(frame) {}
    static const TGIFExtensionClass& Class();
    uint8_t ExtensionLabel() const override { return 0xFF; }

    // The 8-byte application identifier followed by the 3-byte authentication code.
    TGIFAppIdentifier Identifier{};
    std::string AppIdentifier() const { return {Identifier.begin(), Identifier.begin() + 8}; }
    std::string AppAuthCode() const { return {Identifier.begin() + 8, Identifier.end()}; }

    void SaveToStream(TStream& stream) override;
    void LoadFromStream(TStream& stream) override;
    virtual void WriteAppData(TStream& stream) = 0;
    virtual void ReadAppData(TStream& stream) = 0;
};

class TGIFUnknownAppExtension final : public TGIFApplicationExtension {
  public:
    explicit TGIFUnknownAppExtension(TGIFSubImage& frame) : TGIFApplicationExtension(frame) {}
    static const TGIFExtensionClass& Class();
    const TGIFExtensionClass& ClassInfo() const override { return Class(); }

    // The data sub-blocks as they were read, one entry each.
    TStringList DataBlocks;

    void WriteAppData(TStream& stream) override;
    void ReadAppData(TStream& stream) override;
};

// The NETSCAPE2.0 (and ANIMEXTS1.0) loop block.
class TGIFAppExtNSLoop final : public TGIFApplicationExtension {
  public:
    explicit TGIFAppExtNSLoop(TGIFSubImage& frame);
    static const TGIFExtensionClass& Class();
    const TGIFExtensionClass& ClassInfo() const override { return Class(); }

    uint16_t LoopCount = 0;
    uint32_t BufferBytes = 0;

    void WriteAppData(TStream& stream) override;
    void ReadAppData(TStream& stream) override;
};

// A frame's extension blocks in file order.
class TGIFExtensionList final : public TGIFList {
  public:
    using TGIFList::TGIFList;
    TGIFExtension& ExtensionAt(int index) const { return static_cast<TGIFExtension&>(ItemAt(index)); }
    // Reads extension blocks until an image separator (0x2C), the trailer (0x3B) or the end of the
    // stream; that byte is left to be read next. Any other byte warns "Invalid extension introducer".
    void LoadFromStream(TStream& stream, TGIFSubImage& parent);
};

// The registries that map labels and application identifiers to classes; searched last first.
void RegisterExtension(uint8_t label, const TGIFExtensionClass& cls);
void RegisterAppExtension(const TGIFAppIdentifier& identifier, const TGIFExtensionClass& cls);
const TGIFExtensionClass* FindExtensionClass(uint8_t label);
const TGIFExtensionClass* FindAppExtensionClass(const TGIFAppIdentifier& identifier);
// The class for the block at the stream position (just behind the introducer); the position is
// restored. nullptr for an unregistered label.
const TGIFExtensionClass* ClassForStream(TStream& stream);

TGIFAppIdentifier MakeAppIdentifier(const char (&text)[12]);

} // namespace clipmint
