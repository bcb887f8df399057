#pragma once
// The design of a vector view as data: the background layer and the text objects over it, and the
// design file that keeps it between runs. The file is outside input: every size in it is checked
// against a named limit before anything is allocated, and a file that breaks any rule is refused
// whole.
#include <QRect>
#include <QTransform>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/imaging/ImageBitmap.h"

namespace clipmint {

enum class TObjectKind { okNone, okText };

// A font as the vector view keeps it: its height is in pixels.
struct TObjectFont {
    std::string Name = "Tahoma";
    int Height = 11;
    uint32_t Color = 0x000000; // 0xRRGGBB
    bool Bold = false;
    bool Italic = false;
    bool Underline = false;
    friend bool operator==(const TObjectFont&, const TObjectFont&) = default;
};

// A text object: its text (UTF-8) within the box at (Left, Top), Width x Height, painted with the font,
// turned about the box's centre by AngleTenths tenths of a degree (counter-clockwise), optionally with
// a soft shadow. Text objects have no outline and no fill.
struct TVectorObject {
    TObjectKind Kind = TObjectKind::okText;
    std::string Text;
    int Left = 0;
    int Top = 0;
    int Width = 100;
    int Height = 50;
    TObjectFont Font;
    int AngleTenths = 0;
    bool Shadow = false;
    // Settings only memo objects use, and whether a double click edits the text in place.
    int MemoSetting = 0;
    int FrameStyle = 5;
    bool Editable = true;
    friend bool operator==(const TVectorObject&, const TVectorObject&) = default;
};

struct TVectorDesign {
    TImageBitmap Layer; // the background layer's picture (24-bit)
    int LayerX = 0;
    int LayerY = 0;
    int Transparency = 255; // 0 fully transparent .. 255 opaque
    std::vector<TVectorObject> Objects;
};

// Limits of the design file, checked before allocation.
inline constexpr uint64_t kMaxDesignFileBytes = 64u << 20;
inline constexpr int kMaxDesignSide = 65535;
inline constexpr uint32_t kMaxDesignObjects = 1000;
inline constexpr uint32_t kMaxObjectTextBytes = 16384;
inline constexpr uint32_t kMaxFontNameBytes = 256;
inline constexpr int kMaxObjectCoordinate = 1 << 20;
inline constexpr int kMinFontHeight = 1;
inline constexpr int kMaxFontHeight = 1000;
inline constexpr int kMaxAngleTenths = 900;
// Combining marks in a row (on one letter), as Unicode's stream-safe text format holds them: longer
// runs stack glyph on glyph in one place, each painted in full, and no writing system needs them.
inline constexpr int kMaxCombiningMarks = 30;

// What the text editor lets a user make: texts of at most this many characters (typed in place), in a
// font of at most 100 points (133 pixels at 96 pixels an inch), over a background of at most 500
// pixels a side.
inline constexpr int kMaxEditedTextChars = kMaxObjectTextBytes / 4;
inline constexpr int kMaxEditedFontHeight = 133;
inline constexpr int kMaxEditedBackgroundSide = 500;

// The work of painting a design's texts is bounded so that the editor paints the heaviest design it
// opens in a few seconds and flattens it in a few more; a design beyond it is refused. Only texts that
// can reach the background count; the others are never painted. A character costs its layout and its
// outline, as a glyph of the editor's largest font does, and more in a larger font, by its area; a text
// costs the background pixels it can touch. Each limit holds kHeavyDesignTexts of the longest texts the
// editor takes in its largest font, each over the whole of its largest background: many short texts, a
// few long ones and large fonts all reopen.
inline constexpr uint64_t kHeavyDesignTexts = 100;
inline constexpr uint64_t kMaxDesignGlyphWork =
    kHeavyDesignTexts * kMaxEditedTextChars * kMaxEditedFontHeight * kMaxEditedFontHeight;
inline constexpr uint64_t kMaxDesignTextPixels =
    kHeavyDesignTexts * kMaxEditedBackgroundSide * kMaxEditedBackgroundSide;

// Where a text leaves ink: within its box (at least 1 x 1), turned about the box's centre by its
// angle; its shadow lies kTextShadowOffset pixels right of and below the text, blurred around it.
inline constexpr int kTextShadowOffset = 2;
QRectF TextBox(const TVectorObject& o);
QTransform TextTransform(const TVectorObject& o);
// The device pixels the text and its shadow can touch under the world transform.
QRect TextDeviceBounds(const QTransform& world, const TVectorObject& o);

// Why the design cannot be kept in a design file, or an empty text when it can. The writer refuses and
// the reader rejects by these same rules, so every design that saves reopens.
std::string VectorDesignFault(const TVectorDesign& design);

// Raises EOutOfRange, with the reason, for a design the writer would refuse.
void CheckVectorDesign(const TVectorDesign& design);

// The file: a 4-byte offset of the object part, the layer part, the object part (little-endian).
// Raises EOutOfRange, with the reason, for a design the reader would refuse.
std::vector<uint8_t> WriteVectorDesign(const TVectorDesign& design);
// False, with the design left as it was, for anything but a well-formed file within the limits; why,
// when given, then names the limit the file breaks, or says that it is damaged.
bool ReadVectorDesign(std::span<const uint8_t> data, TVectorDesign& design, std::string* why = nullptr);

// The same for files. Saving is safe: a temporary file beside the target replaces it only when whole;
// raises EOutOfRange for a design the reader would refuse (the old file stays), EFOpenError /
// EWriteError when the file cannot be written. Loading returns false for a
// missing, unreadable, oversized or malformed file; why, when given, then holds the system's reason or
// the reader's.
void SaveVectorDesignFile(const std::string& fileName, const TVectorDesign& design);
bool LoadVectorDesignFile(const std::string& fileName, TVectorDesign& design, std::string* why = nullptr);

} // namespace clipmint
