/*
 * Reads and writes the GIF extension blocks that precede a frame. Two registries map a block
 * label, and for application blocks an 11-byte identifier, to a class descriptor. ClassForStream
 * peeks at the label and lets each descriptor's resolver hand over to a more specific class,
 * restoring the stream position afterwards. TGIFExtensionList then creates each block through its
 * descriptor's Create and lets the block read itself from its introducer onward. Graphic control
 * blocks also keep the owning frame's transparency flag in step with their own flag.
 */
#include "gifcodec/GifExtensions.h"

#include <cstring>

#include "gifcodec/GifError.h"
#include "gifcodec/GifFrame.h"
#include "gifcodec/GifImage.h"

namespace clipmint {

namespace {

// Serves as the Create entry of every descriptor; each block is constructed with the frame it
// belongs to.
template <typename T> std::unique_ptr<TGIFExtension> CreateExtension(TGIFSubImage& frame) {
    return std::make_unique<T>(frame);
}

// Used by classes whose label alone decides the class. It reads nothing, and returning itself ends
// the loop in ClassForStream.
const TGIFExtensionClass* ResolveSelf(const TGIFExtensionClass& self, TStream&) {
    return &self;
}

// Resolution of application blocks: the 11-byte identifier picks the class.
const TGIFExtensionClass* ResolveApplication(const TGIFExtensionClass& self, TStream& stream) {
    // A 10-byte identifier is never looked up and is always read as unknown data, as is an 11-byte
    // identifier nobody registered. Any other size restores the stream and returns self, which
    // ends the resolution chain.
    const int64_t start = stream.Position();
    uint8_t size = 0;
    if (!TryGetByte(stream, size))
        return nullptr;
    TGIFAppIdentifier ident{};
    if (size == 10) {
        if (stream.Read(ident.data(), 10) == 10)
            return &TGIFUnknownAppExtension::Class();
        return nullptr;
    }
    if (size == 11 && stream.Read(ident.data(), 11) == 11) {
        const TGIFExtensionClass* cls = FindAppExtensionClass(ident);
        return cls ? cls : &TGIFUnknownAppExtension::Class();
    }
    stream.SetPosition(start);
    return &self;
}

struct TExtensionRecord {
    uint8_t Label;
    const TGIFExtensionClass* Class;
};
struct TAppExtensionRecord {
    TGIFAppIdentifier Identifier;
    const TGIFExtensionClass* Class;
};

std::vector<TExtensionRecord>& ExtensionRegistry() {
    // Being a function-local static, the registry is built on first use. Its built-in entries come
    // first, so entries added later by RegisterExtension win the last-first search.
    static std::vector<TExtensionRecord> registry = {
        {0x01, &TGIFTextExtension::Class()},
        {0xF9, &TGIFGraphicControlExtension::Class()},
        {0xFE, &TGIFCommentExtension::Class()},
        {0xFF, &TGIFApplicationExtension::Class()},
    };
    return registry;
}

std::vector<TAppExtensionRecord>& AppExtensionRegistry() {
    static std::vector<TAppExtensionRecord> registry = {
        {MakeAppIdentifier("NETSCAPE2.0"), &TGIFAppExtNSLoop::Class()},
        {MakeAppIdentifier("ANIMEXTS1.0"), &TGIFAppExtNSLoop::Class()},
    };
    return registry;
}

} // namespace

TGIFAppIdentifier MakeAppIdentifier(const char (&text)[12]) {
    // The parameter type accepts only an 11-character literal; its 11 characters are copied and
    // the terminating zero is dropped.
    TGIFAppIdentifier id{};
    std::memcpy(id.data(), text, 11);
    return id;
}

void RegisterExtension(uint8_t label, const TGIFExtensionClass& cls) {
    ExtensionRegistry().push_back({label, &cls});
}

void RegisterAppExtension(const TGIFAppIdentifier& identifier, const TGIFExtensionClass& cls) {
    AppExtensionRegistry().push_back({identifier, &cls});
}

const TGIFExtensionClass* FindExtensionClass(uint8_t label) {
    const auto& reg = ExtensionRegistry();
    // Searches from the end, so a class registered later for a label hides an earlier one,
    // including a built-in.
    for (auto it = reg.rbegin(); it != reg.rend(); ++it)
        if (it->Label == label)
            return it->Class;
    return nullptr;
}

const TGIFExtensionClass* FindAppExtensionClass(const TGIFAppIdentifier& identifier) {
    const auto& reg = AppExtensionRegistry();
    for (auto it = reg.rbegin(); it != reg.rend(); ++it)
        if (it->Identifier == identifier)
            return it->Class;
    return nullptr;
}

// A label with no registered class gives nullptr at once. Otherwise each descriptor's ResolveClass
// may name another class, and the chain stops when a class names itself or a step returns nullptr.
const TGIFExtensionClass* ClassForStream(TStream& stream) {
    const int64_t start = stream.Position();
    uint8_t label = 0;
    if (!TryGetByte(stream, label))
        return nullptr;
    const TGIFExtensionClass* cls = FindExtensionClass(label);
    // Each resolution step reads at least one byte, so this ends at the latest at the end of the stream.
    while (cls) {
        const TGIFExtensionClass* next = cls->ResolveClass(*cls, stream);
        if (next == cls)
            break;
        cls = next;
    }
    stream.SetPosition(start);
    return cls;
}

// ---- TGIFExtension ----

TGIFExtension::TGIFExtension(TGIFSubImage& frame) : TGIFItem(frame.OwnerImage()), ownerFrame_(&frame) {}

void TGIFExtension::SaveToStream(TStream& stream) {
    // Writes only the introducer and label; each subclass calls this first and then writes its
    // body.
    const uint8_t intro[2] = {0x21, ExtensionLabel()};
    stream.WriteBuffer(intro, 2);
}

void TGIFExtension::ReadIntroducer(TStream& stream) {
    uint8_t intro[2];
    ReadExactly(stream, intro, 2);
    if (intro[0] != 0x21)
        RaiseGifError(gifmsg::sInvalidExtension);
    // A differing label means the instance created does not match the block in the stream.
    if (intro[1] != ExtensionLabel())
        RaiseGifError(gifmsg::sBadExtensionInstance);
}

// ---- graphic control ----

const TGIFExtensionClass& TGIFGraphicControlExtension::Class() {
    static const TGIFExtensionClass cls{"TGIFGraphicControlExtension",
                                        &CreateExtension<TGIFGraphicControlExtension>, &ResolveSelf};
    return cls;
}

TGIFGraphicControlExtension::TGIFGraphicControlExtension(TGIFSubImage& frame) : TGIFExtension(frame) {
    // Only the first graphic control block made for a frame becomes its linked block; later ones
    // stay unlinked.
    if (!frame.GraphicControl())
        frame.SetGraphicControl(this);
}

// Only the block linked to the frame speaks for its transparency: a second graphic control block
// before the same image is kept and written, but its flag must not pair with the first one's index.
TGIFGraphicControlExtension::~TGIFGraphicControlExtension() {
    TGIFSubImage& frame = OwnerFrame();
    if (frame.GraphicControl() == this) {
        if (TransparentFlag())
            frame.SetHasTransparency(false);
        frame.SetGraphicControl(nullptr);
    }
}

void TGIFGraphicControlExtension::SetTransparentFlag(bool value) {
    // Through an unlinked block, only that block's own flag bit changes, never the frame's
    // transparency.
    if (OwnerFrame().GraphicControl() == this)
        OwnerFrame().SetHasTransparency(value);
    controlFlags_ = static_cast<uint8_t>(value ? (controlFlags_ | 0x01) : (controlFlags_ & ~0x01));
}

void TGIFGraphicControlExtension::SetTransparentIndex(uint8_t value) {
    const int n = OwnerFrame().EffectiveColorMap().Count();
    // With 16 entries, an index of 20 warns and stores 0. With no table at all (n == 0), any value
    // is stored unchecked.
    if (value >= n && n > 0) {
        ReportWarning(1, gifmsg::sBadColorIndex);
        value = 0;
    }
    transparentIndex_ = value;
}

void TGIFGraphicControlExtension::SaveToStream(TStream& stream) {
    TGIFExtension::SaveToStream(stream);
    // The layout is block size 4, flags, the 16-bit little-endian delay, the transparent index,
    // and the 0 terminator.
    uint8_t body[6] = {4, controlFlags_, 0, 0, transparentIndex_, 0};
    PutLE16(body + 2, frameDelay_);
    stream.WriteBuffer(body, 6);
}

void TGIFGraphicControlExtension::LoadFromStream(TStream& stream) {
    ReadIntroducer(stream);
    uint8_t body[6] = {};
    if (stream.Read(body, 6) < 6) {
        // A short block warns without raising and leaves every field as it was, which is the
        // default for a new block.
        ReportWarning(1, gifmsg::sOutOfData);
        return;
    }
    // The block size in body[0] and the terminator in body[5] are not checked.
    controlFlags_ = body[1];
    frameDelay_ = GetLE16(body + 2);
    transparentIndex_ = body[4];
    if ((controlFlags_ & 0x01) && OwnerFrame().GraphicControl() == this)
        OwnerFrame().SetHasTransparency(true);
}

// ---- plain text ----

const TGIFExtensionClass& TGIFTextExtension::Class() {
    static const TGIFExtensionClass cls{"TGIFTextExtension", &CreateExtension<TGIFTextExtension>,
                                        &ResolveSelf};
    return cls;
}

void TGIFTextExtension::SaveToStream(TStream& stream) {
    TGIFExtension::SaveToStream(stream);
    // The block size 12 is followed by the grid position and size as 16-bit little-endian values,
    // then the cell size and the foreground and background indices. The text follows as data
    // sub-blocks.
    uint8_t body[13] = {12};
    PutLE16(body + 1, TextGridLeft);
    PutLE16(body + 3, TextGridTop);
    PutLE16(body + 5, TextGridWidth);
    PutLE16(body + 7, TextGridHeight);
    body[9] = CharCellWidth;
    body[10] = CharCellHeight;
    body[11] = TextForeIndex;
    body[12] = TextBackIndex;
    stream.WriteBuffer(body, 13);
    WriteTextBlocks(stream, TextLines);
}

void TGIFTextExtension::LoadFromStream(TStream& stream) {
    ReadIntroducer(stream);
    uint8_t body[13];
    // Exactly 13 bytes are always taken, whatever block size the stream states.
    ReadExactly(stream, body, 13);
    TextGridLeft = GetLE16(body + 1);
    TextGridTop = GetLE16(body + 3);
    TextGridWidth = GetLE16(body + 5);
    TextGridHeight = GetLE16(body + 7);
    CharCellWidth = body[9];
    CharCellHeight = body[10];
    TextForeIndex = body[11];
    TextBackIndex = body[12];
    ReadTextBlocks(stream, TextLines);
}

// ---- comment ----

const TGIFExtensionClass& TGIFCommentExtension::Class() {
    static const TGIFExtensionClass cls{"TGIFCommentExtension", &CreateExtension<TGIFCommentExtension>,
                                        &ResolveSelf};
    return cls;
}

void TGIFCommentExtension::SaveToStream(TStream& stream) {
    TGIFExtension::SaveToStream(stream);
    WriteTextBlocks(stream, CommentLines);
}

void TGIFCommentExtension::LoadFromStream(TStream& stream) {
    ReadIntroducer(stream);
    ReadTextBlocks(stream, CommentLines);
}

// ---- application ----

const TGIFExtensionClass& TGIFApplicationExtension::Class() {
    // A block whose identifier could not be told apart is kept as unknown application data: the
    // base class has no data reader of its own.
    static const TGIFExtensionClass cls{"TGIFApplicationExtension", &CreateExtension<TGIFUnknownAppExtension>,
                                        &ResolveApplication};
    return cls;
}

void TGIFApplicationExtension::SaveToStream(TStream& stream) {
    TGIFExtension::SaveToStream(stream);
    // The identifier is always written as 11 bytes, so a block read with a 10-byte identifier
    // comes back 11 bytes long, its last byte 0.
    PutByte(stream, 11);
    stream.WriteBuffer(Identifier.data(), 11);
    WriteAppData(stream);
}

void TGIFApplicationExtension::LoadFromStream(TStream& stream) {
    ReadIntroducer(stream);
    const uint8_t size = GetByte(stream);
    Identifier.fill(0);
    if (size == 10) {
        // An old 10-byte identifier: exactly its 10 bytes belong to it; the 11th stays 0.
        ReadExactly(stream, Identifier.data(), 10);
    } else if (size < 11) {
        RaiseGifError(gifmsg::sInvalidAppExtBlockSize);
    } else {
        ReadExactly(stream, Identifier.data(), 11);
        // Identifier bytes beyond the 11th are skipped and are not written back.
        SkipExactly(stream, size - 11);
    }
    ReadAppData(stream);
}

// ---- unknown application data ----

const TGIFExtensionClass& TGIFUnknownAppExtension::Class() {
    static const TGIFExtensionClass cls{"TGIFUnknownAppExtension", &CreateExtension<TGIFUnknownAppExtension>,
                                        &ResolveApplication};
    return cls;
}

// Blocks read from a file come back byte for byte; a longer entry is split into sub-blocks of 255 and
// an empty one is left out, so the written data always parse.
void TGIFUnknownAppExtension::WriteAppData(TStream& stream) {
    WriteTextBlocks(stream, DataBlocks);
}

void TGIFUnknownAppExtension::ReadAppData(TStream& stream) {
    DataBlocks.clear();
    uint8_t n = 0;
    char block[255];
    // Each sub-block is a length byte followed by that many bytes; a zero length or the end of the
    // stream stops the loop. The 255-byte buffer holds the largest length a single byte can state.
    while (TryGetByte(stream, n) && n != 0) {
        ReadExactly(stream, block, n);
        DataBlocks.push_back(std::string_view(block, n));
    }
}

// ---- loop ----

const TGIFExtensionClass& TGIFAppExtNSLoop::Class() {
    static const TGIFExtensionClass cls{"TGIFAppExtNSLoop", &CreateExtension<TGIFAppExtNSLoop>,
                                        &ResolveApplication};
    return cls;
}

TGIFAppExtNSLoop::TGIFAppExtNSLoop(TGIFSubImage& frame) : TGIFApplicationExtension(frame) {
    Identifier = MakeAppIdentifier("NETSCAPE2.0");
}

void TGIFAppExtNSLoop::WriteAppData(TStream& stream) {
    // The loop sub-block is length 3, id 1 and the 16-bit little-endian count; a count of 0 is
    // written as 03 01 00 00. The buffer sub-block is written only when nonzero, with length 5, id
    // 2 and a 32-bit little-endian value. A 0 terminator closes the data.
    uint8_t loop[4] = {3, 1, 0, 0};
    PutLE16(loop + 2, LoopCount);
    stream.WriteBuffer(loop, 4);
    if (BufferBytes != 0) {
        const uint8_t buf[6] = {5,
                                2,
                                static_cast<uint8_t>(BufferBytes),
                                static_cast<uint8_t>(BufferBytes >> 8),
                                static_cast<uint8_t>(BufferBytes >> 16),
                                static_cast<uint8_t>(BufferBytes >> 24)};
        stream.WriteBuffer(buf, 6);
    }
    PutByte(stream, 0);
}

void TGIFAppExtNSLoop::ReadAppData(TStream& stream) {
    // GetByte and ReadExactly raise at the end of the stream, so a cut block cannot loop.
    for (uint8_t length = GetByte(stream); length != 0; length = GetByte(stream)) {
        // Only the low 3 bits of the id are used. Unknown ids and any surplus bytes are skipped
        // through left; a length-5 sub-block with id 1 reads 2 bytes and skips the other 2.
        int left = length - 1;
        const uint8_t id = GetByte(stream) & 7;
        uint8_t data[4];
        if (id == 1) {
            if (left < 2)
                RaiseGifError(gifmsg::sInvalidData);
            ReadExactly(stream, data, 2);
            LoopCount = GetLE16(data);
            left -= 2;
        } else if (id == 2) {
            if (left < 4)
                RaiseGifError(gifmsg::sInvalidData);
            ReadExactly(stream, data, 4);
            BufferBytes =
                data[0] | (uint32_t{data[1]} << 8) | (uint32_t{data[2]} << 16) | (uint32_t{data[3]} << 24);
            left -= 4;
        }
        SkipExactly(stream, left);
    }
}

// ---- the list ----

void TGIFExtensionList::LoadFromStream(TStream& stream, TGIFSubImage& parent) {
    uint8_t b = 0;
    if (!TryGetByte(stream, b))
        return;
    while (b != 0x2C && b != 0x3B) {
        if (b != 0x21) {
            ReportWarning(1, gifmsg::sInvalidExtension);
            break;
        }
        // The stream sits just behind 0x21, and ClassForStream restores that position. Seeking
        // back one byte puts it on the introducer, so the block's ReadIntroducer sees both 0x21
        // and the label.
        const TGIFExtensionClass* cls = ClassForStream(stream);
        if (!cls || !cls->Create)
            RaiseGifError(gifmsg::sUnknownExtension);
        stream.Seek(-1, TSeekOrigin::soCurrent);
        std::unique_ptr<TGIFExtension> ext = cls->Create(parent);
        ext->LoadFromStream(stream);
        AppendItem(std::move(ext));
        if (!TryGetByte(stream, b))
            return;
    }
    // Puts back the separator, trailer or stray byte so the caller reads it next; at the end of
    // the stream the function has already returned without seeking.
    stream.Seek(-1, TSeekOrigin::soCurrent);
}

} // namespace clipmint
