#include "platform/views/VectorDesign.h"

#include <QString>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/core/Exceptions.h"
#include "platform/core/Stream.h"

namespace clipmint {

namespace {

constexpr char kLayerMagic[4] = {'C', 'M', 'V', 'L'};
constexpr char kObjectMagic[4] = {'C', 'M', 'V', 'O'};
constexpr uint16_t kVersion = 1;

class TWriter {
  public:
    void U8(uint8_t v) { out.push_back(v); }
    void U16(uint16_t v) {
        U8(static_cast<uint8_t>(v));
        U8(static_cast<uint8_t>(v >> 8));
    }
    void U32(uint32_t v) {
        U16(static_cast<uint16_t>(v));
        U16(static_cast<uint16_t>(v >> 16));
    }
    void I32(int32_t v) { U32(static_cast<uint32_t>(v)); }
    void Bytes(const void* p, size_t n) {
        const auto* b = static_cast<const uint8_t*>(p);
        out.insert(out.end(), b, b + n);
    }
    void Text(const std::string& s) {
        U32(static_cast<uint32_t>(s.size()));
        Bytes(s.data(), s.size());
    }
    std::vector<uint8_t> out;
};

// Reads little-endian values; any read past the end marks the reader failed and yields zeros.
class TReader {
  public:
    explicit TReader(std::span<const uint8_t> d) : data_(d) {}
    bool Ok() const { return ok_; }
    size_t Left() const { return ok_ ? data_.size() - pos_ : 0; }
    void Seek(size_t p) {
        if (p > data_.size())
            ok_ = false;
        else
            pos_ = p;
    }
    size_t Pos() const { return pos_; }
    uint8_t U8() {
        if (!Need(1))
            return 0;
        return data_[pos_++];
    }
    uint16_t U16() {
        const uint16_t lo = U8();
        return static_cast<uint16_t>(lo | (U8() << 8));
    }
    uint32_t U32() {
        const uint32_t lo = U16();
        return lo | (static_cast<uint32_t>(U16()) << 16);
    }
    int32_t I32() { return static_cast<int32_t>(U32()); }
    bool Bytes(void* p, size_t n) {
        if (!Need(n))
            return false;
        std::memcpy(p, data_.data() + pos_, n);
        pos_ += n;
        return true;
    }
    // A text of at most maxBytes; the length is checked against the limit and the bytes left first.
    bool Text(std::string& s, uint32_t maxBytes) {
        const uint32_t n = U32();
        if (!ok_ || n > maxBytes || n > Left())
            return ok_ = false;
        s.assign(reinterpret_cast<const char*>(data_.data() + pos_), n);
        pos_ += n;
        return true;
    }

  private:
    bool Need(size_t n) {
        if (!ok_ || data_.size() - pos_ < n)
            ok_ = false;
        return ok_;
    }
    std::span<const uint8_t> data_;
    size_t pos_ = 0;
    bool ok_ = true;
};

bool InRange(int64_t v, int64_t lo, int64_t hi) {
    return v >= lo && v <= hi;
}

// The fixed bytes of the file: the offset, the layer part's header and the object part's header; and
// of each object besides its two texts.
constexpr uint64_t kLayerHeaderBytes = 4 + 4 + 2 + 4 * 4 + 1;
constexpr uint64_t kObjectHeaderBytes = 4 + 4;
constexpr uint64_t kObjectFixedBytes = 1 + 4 + 4 * 4 + 4 + 4 + 4 + 1 + 4 + 1 + 4 + 4 + 1;

// The rules of a kept design, one function per part; each names what breaks a rule, or is null.
const char* LayerFault(int64_t width, int64_t height, int64_t x, int64_t y, int transparency) {
    if (!InRange(width, 1, kMaxDesignSide) || !InRange(height, 1, kMaxDesignSide) ||
        uint64_t(width) * uint64_t(height) * 3 > kMaxImageBytes)
        return "its background is larger than a design file holds";
    if (!InRange(x, -kMaxObjectCoordinate, kMaxObjectCoordinate) ||
        !InRange(y, -kMaxObjectCoordinate, kMaxObjectCoordinate) || !InRange(transparency, 0, 255))
        return "its background lies outside what a design file holds";
    return nullptr;
}

const char* CountFault(uint64_t count) {
    return count > kMaxDesignObjects ? "it holds more than 1000 texts" : nullptr;
}

// Whether a run of more than kMaxCombiningMarks combining marks (Unicode's marks: non-spacing, spacing
// and enclosing) follows one another anywhere in the UTF-8 text.
bool HasLongMarkRun(const std::string& text) {
    // The first mark is U+0300: a text without its lead byte or a larger one has none.
    if (std::none_of(text.begin(), text.end(), [](char c) { return static_cast<uint8_t>(c) >= 0xCC; }))
        return false;
    int run = 0;
    for (const char32_t c : QString::fromStdString(text).toUcs4()) {
        const QChar::Category category = QChar::category(c);
        const bool mark = category == QChar::Mark_NonSpacing || category == QChar::Mark_SpacingCombining ||
                          category == QChar::Mark_Enclosing;
        run = mark ? run + 1 : 0;
        if (run > kMaxCombiningMarks)
            return true;
    }
    return false;
}

const char* ObjectFault(const TVectorObject& o) {
    if (o.Kind != TObjectKind::okNone && o.Kind != TObjectKind::okText)
        return "one of its objects is of an unknown kind";
    if (o.Text.size() > kMaxObjectTextBytes)
        return "one of its texts is longer than a design file holds";
    if (o.Font.Name.size() > kMaxFontNameBytes)
        return "one of its font names is longer than a design file holds";
    if (!InRange(o.Left, -kMaxObjectCoordinate, kMaxObjectCoordinate) ||
        !InRange(o.Top, -kMaxObjectCoordinate, kMaxObjectCoordinate) ||
        !InRange(o.Width, 0, kMaxDesignSide) || !InRange(o.Height, 0, kMaxDesignSide))
        return "one of its texts lies outside what a design file holds";
    if (!InRange(o.Font.Height, kMinFontHeight, kMaxFontHeight) || o.Font.Color > 0xFFFFFF ||
        !InRange(o.AngleTenths, -kMaxAngleTenths, kMaxAngleTenths) || !InRange(o.MemoSetting, 0, 255) ||
        !InRange(o.FrameStyle, 0, 255))
        return "one of its texts has a font, colour or angle a design file does not hold";
    if (HasLongMarkRun(o.Text))
        return "one of its texts puts more than 30 combining marks on one letter";
    return nullptr;
}

// The characters of a UTF-8 text: its bytes but those that continue a character.
uint64_t CharacterCount(const std::string& text) {
    uint64_t n = 0;
    for (const char c : text)
        n += (static_cast<uint8_t>(c) & 0xC0) != 0x80;
    return n;
}

// The work of painting the texts that can reach the background, against its limits. The view shows the
// texts over the background at its origin, and flattening places them by the background's position:
// a text counts wherever it can reach the background.
const char* TextWorkFault(const TVectorDesign& d) {
    const QRect background(0, 0, d.Layer.Width(), d.Layer.Height());
    const QTransform shown;
    const QTransform flattened = QTransform::fromTranslate(-d.LayerX, -d.LayerY);
    uint64_t glyphs = 0;
    uint64_t pixels = 0;
    for (const TVectorObject& o : d.Objects) {
        if (o.Kind != TObjectKind::okText || o.Text.empty())
            continue;
        const QRect a = TextDeviceBounds(shown, o) & background;
        const QRect b = TextDeviceBounds(flattened, o) & background;
        if (a.isEmpty() && b.isEmpty())
            continue;
        const uint64_t side = static_cast<uint64_t>(std::max(o.Font.Height, kMaxEditedFontHeight));
        glyphs += CharacterCount(o.Text) * side * side;
        pixels +=
            std::max(uint64_t(a.width()) * uint64_t(a.height()), uint64_t(b.width()) * uint64_t(b.height()));
    }
    if (glyphs > kMaxDesignGlyphWork)
        return "its texts over the background hold more letters, or larger ones, than a design file holds";
    if (pixels > kMaxDesignTextPixels)
        return "its texts cover more of the background, text by text, than a design file holds";
    return nullptr;
}

const char* SizeFault(uint64_t fileBytes) {
    return fileBytes > kMaxDesignFileBytes ? "it is larger than a design file may be (64 MiB)" : nullptr;
}

void WriteObject(TWriter& w, const TVectorObject& o) {
    w.U8(static_cast<uint8_t>(o.Kind));
    w.Text(o.Text);
    w.I32(o.Left);
    w.I32(o.Top);
    w.I32(o.Width);
    w.I32(o.Height);
    w.Text(o.Font.Name);
    w.I32(o.Font.Height);
    w.U32(o.Font.Color);
    w.U8(static_cast<uint8_t>((o.Font.Bold ? 1 : 0) | (o.Font.Italic ? 2 : 0) | (o.Font.Underline ? 4 : 0)));
    w.I32(o.AngleTenths);
    w.U8(o.Shadow ? 1 : 0);
    w.I32(o.MemoSetting);
    w.I32(o.FrameStyle);
    w.U8(o.Editable ? 1 : 0);
}

// What a reader says of a file that is not in the shape of a design file.
constexpr const char* kDamaged = "it is damaged";

// Why the object cannot be read, or null.
const char* ReadObject(TReader& r, TVectorObject& o) {
    const uint8_t kind = r.U8();
    if (kind > static_cast<uint8_t>(TObjectKind::okText))
        return kDamaged;
    o.Kind = static_cast<TObjectKind>(kind);
    if (!r.Text(o.Text, kMaxObjectTextBytes))
        return kDamaged;
    o.Left = r.I32();
    o.Top = r.I32();
    o.Width = r.I32();
    o.Height = r.I32();
    if (!r.Text(o.Font.Name, kMaxFontNameBytes))
        return kDamaged;
    o.Font.Height = r.I32();
    o.Font.Color = r.U32();
    const uint8_t style = r.U8();
    o.Font.Bold = style & 1;
    o.Font.Italic = style & 2;
    o.Font.Underline = style & 4;
    o.AngleTenths = r.I32();
    const uint8_t shadow = r.U8();
    o.MemoSetting = r.I32();
    o.FrameStyle = r.I32();
    const uint8_t editable = r.U8();
    if (!r.Ok() || style > 7 || shadow > 1 || editable > 1)
        return kDamaged;
    if (const char* fault = ObjectFault(o))
        return fault;
    o.Shadow = shadow == 1;
    o.Editable = editable == 1;
    return nullptr;
}

// What breaks a rule of a kept design, or null; otherwise the bytes of its file.
const char* DesignFault(const TVectorDesign& d, uint64_t& fileBytes) {
    const TImageBitmap& layer = d.Layer;
    if (const char* fault = LayerFault(layer.Width(), layer.Height(), d.LayerX, d.LayerY, d.Transparency))
        return fault;
    if (const char* fault = CountFault(d.Objects.size()))
        return fault;
    fileBytes =
        kLayerHeaderBytes + uint64_t(layer.Width()) * uint64_t(layer.Height()) * 3 + kObjectHeaderBytes;
    for (const TVectorObject& o : d.Objects) {
        if (const char* fault = ObjectFault(o))
            return fault;
        fileBytes += kObjectFixedBytes + o.Text.size() + o.Font.Name.size();
    }
    if (const char* fault = SizeFault(fileBytes))
        return fault;
    return TextWorkFault(d);
}

// The bytes of the design's file; raises, with the reason, when the design breaks a rule.
void CheckedFileBytes(const TVectorDesign& d, uint64_t& fileBytes) {
    if (const char* fault = DesignFault(d, fileBytes))
        throw EOutOfRange(std::string("The design cannot be saved: ") + fault + ".");
}

} // namespace

QRectF TextBox(const TVectorObject& o) {
    return QRectF(o.Left, o.Top, std::max(o.Width, 1), std::max(o.Height, 1));
}

QTransform TextTransform(const TVectorObject& o) {
    // Positive angles turn counter-clockwise.
    const QPointF centre(o.Left + o.Width / 2.0, o.Top + o.Height / 2.0);
    QTransform t;
    t.translate(centre.x(), centre.y());
    t.rotate(-o.AngleTenths / 10.0);
    t.translate(-centre.x(), -centre.y());
    return t;
}

QRect TextDeviceBounds(const QTransform& world, const TVectorObject& o) {
    // The text is drawn clipped to its turned box; the shadow's blur reaches a few pixels beyond.
    QRectF r = (TextTransform(o) * world).mapRect(TextBox(o));
    if (o.Shadow)
        r.adjust(-8, -8, 8 + kTextShadowOffset, 8 + kTextShadowOffset);
    return r.toAlignedRect();
}

std::string VectorDesignFault(const TVectorDesign& d) {
    uint64_t bytes = 0;
    const char* fault = DesignFault(d, bytes);
    return fault ? fault : std::string();
}

void CheckVectorDesign(const TVectorDesign& d) {
    uint64_t bytes = 0;
    CheckedFileBytes(d, bytes);
}

std::vector<uint8_t> WriteVectorDesign(const TVectorDesign& d) {
    uint64_t bytes = 0;
    CheckedFileBytes(d, bytes);
    TWriter w;
    w.out.reserve(static_cast<size_t>(bytes));
    w.U32(0); // the object part's offset, filled in below
    w.Bytes(kLayerMagic, 4);
    w.U16(kVersion);
    const TImageBitmap& layer = d.Layer;
    w.I32(layer.Width());
    w.I32(layer.Height());
    w.I32(d.LayerX);
    w.I32(d.LayerY);
    w.U8(static_cast<uint8_t>(d.Transparency));
    for (int y = 0; y < layer.Height(); ++y)
        for (int x = 0; x < layer.Width(); ++x) {
            const TBGR c = layer.Pixel(x, y);
            w.U8(c.b);
            w.U8(c.g);
            w.U8(c.r);
        }
    const auto objectPart = static_cast<uint32_t>(w.out.size());
    for (int i = 0; i < 4; ++i)
        w.out[static_cast<size_t>(i)] = static_cast<uint8_t>(objectPart >> (8 * i));
    w.Bytes(kObjectMagic, 4);
    w.U32(static_cast<uint32_t>(d.Objects.size()));
    for (const TVectorObject& o : d.Objects)
        WriteObject(w, o);
    return std::move(w.out);
}

namespace {

// Why the bytes are not a design the reader takes, or null with the design read.
const char* ReadFault(std::span<const uint8_t> data, TVectorDesign& design) {
    if (const char* fault = SizeFault(data.size()))
        return fault;
    TReader r(data);
    const uint32_t objectPart = r.U32();
    char magic[4] = {};
    r.Bytes(magic, 4);
    if (!r.Ok() || std::memcmp(magic, kLayerMagic, 4) != 0 || r.U16() != kVersion)
        return kDamaged;
    const int32_t w = r.I32();
    const int32_t h = r.I32();
    TVectorDesign d;
    d.LayerX = r.I32();
    d.LayerY = r.I32();
    d.Transparency = r.U8();
    if (!r.Ok())
        return kDamaged;
    if (const char* fault = LayerFault(w, h, d.LayerX, d.LayerY, d.Transparency))
        return fault;
    // The pixels must be in the file before any is allocated (both sides are checked above, so the
    // product cannot overflow).
    if (uint64_t(w) * uint64_t(h) * 3 > r.Left())
        return kDamaged;
    d.Layer.Allocate(w, h, TIEPixelFormat::ie24RGB);
    for (int y = 0; y < h; ++y)
        r.Bytes(d.Layer.ScanLine(y), static_cast<size_t>(w) * 3);
    if (!r.Ok() || r.Pos() != objectPart)
        return kDamaged;
    r.Bytes(magic, 4);
    if (!r.Ok() || std::memcmp(magic, kObjectMagic, 4) != 0)
        return kDamaged;
    const uint32_t count = r.U32();
    if (!r.Ok())
        return kDamaged;
    if (const char* fault = CountFault(count))
        return fault;
    // Each object takes more than 40 bytes, so a count the file cannot hold is refused before reserving.
    if (count > r.Left() / kObjectFixedBytes)
        return kDamaged;
    d.Objects.resize(count);
    for (TVectorObject& o : d.Objects)
        if (const char* fault = ReadObject(r, o))
            return fault;
    if (r.Left() != 0)
        return kDamaged;
    if (const char* fault = TextWorkFault(d))
        return fault;
    design = std::move(d);
    return nullptr;
}

// The whole file, or why it cannot be read: the system's reason, or the reader's for a file larger
// than any design file or one that ends before its size.
const char* FileBytes(const std::string& fileName, std::vector<uint8_t>& bytes) {
    const int fd = ::open(fileName.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return std::strerror(errno);
    const char* fault = nullptr;
    struct stat st {};
    if (::fstat(fd, &st) != 0)
        fault = std::strerror(errno);
    else if (S_ISDIR(st.st_mode))
        fault = std::strerror(EISDIR);
    else if (!(fault = SizeFault(static_cast<uint64_t>(std::max<off_t>(st.st_size, 0))))) {
        bytes.resize(static_cast<size_t>(std::max<off_t>(st.st_size, 0)));
        for (size_t done = 0; done < bytes.size() && !fault;) {
            const ssize_t n = ::read(fd, bytes.data() + done, bytes.size() - done);
            if (n > 0)
                done += static_cast<size_t>(n);
            else if (n == 0)
                fault = kDamaged;
            else if (errno != EINTR)
                fault = std::strerror(errno);
        }
    }
    ::close(fd);
    return fault;
}

bool Refused(const char* fault, std::string* why) {
    if (why)
        *why = fault;
    return false;
}

} // namespace

bool ReadVectorDesign(std::span<const uint8_t> data, TVectorDesign& design, std::string* why) {
    const char* fault = ReadFault(data, design);
    return !fault || Refused(fault, why);
}

void SaveVectorDesignFile(const std::string& fileName, const TVectorDesign& design) {
    const std::vector<uint8_t> bytes = WriteVectorDesign(design);
    TSafeFileWriter writer(fileName);
    writer.Stream().WriteBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
    writer.Commit();
}

bool LoadVectorDesignFile(const std::string& fileName, TVectorDesign& design, std::string* why) {
    std::vector<uint8_t> bytes;
    if (const char* fault = FileBytes(fileName, bytes))
        return Refused(fault, why);
    return ReadVectorDesign(bytes, design, why);
}

} // namespace clipmint
