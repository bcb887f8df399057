#pragma once
// The codec's error class and the message texts it raises. Every error of the codec goes through
// RaiseGifError; the texts are shown to the user as they stand.
#include <string>

#include "platform/core/Exceptions.h"

namespace clipmint {

// An error of the GIF codec: bad input or misuse. Carries only its message text.
class GIFException : public Exception {
  public:
    using Exception::Exception;
};

[[noreturn]] void RaiseGifError(const std::string& text);

// Message texts of the codec.
namespace gifmsg {
// Scan-line access to bitmaps.
inline constexpr const char* sUnsupportedPixelFormat = "Unsupported PixelFormat";
inline constexpr const char* sInvalidImageDimensions = "Invalid image dimensions";
inline constexpr const char* sImageHasNoDIB = "Image has no DIB";
inline constexpr const char* sFailedToAllocateDIB = "Failed to allocate memory for GIF DIB";
// Encoders.
inline constexpr const char* sInvalidStream = "Invalid stream operation";
inline constexpr const char* sInvalidColor = "Color not in color table";
// Colour tables.
inline constexpr const char* sEmptyColorMap = "Color table is empty";
inline constexpr const char* sTooManyColors = "Color table overflow";
inline constexpr const char* sBadColorIndex = "Invalid color index";
// Frames and the image.
inline constexpr const char* sEmptyImage = "Image is empty";
inline constexpr const char* sBadPixelCoordinates = "Invalid pixel coordinates";
inline constexpr const char* sBadDimension = "Image exceeds Logical Screen size";
inline constexpr const char* sScreenBadHeight = "Image height too small for contained frames";
inline constexpr const char* sScreenBadWidth = "Image width too small for contained frames";
// Colour reduction.
inline constexpr const char* sInvalidReduction = "Invalid reduction method";
// Format name of the registration and the clipboard.
inline constexpr const char* sGIFImageFile = "GIF Image";
// Progress texts.
inline constexpr const char* sProgressLoading = "Loading...";
inline constexpr const char* sProgressSaving = "Saving...";
inline constexpr const char* sProgressCopying = "Copying...";
inline constexpr const char* sProgressConverting = "Converting...";
inline constexpr const char* sProgressRendering = "Rendering...";
inline constexpr const char* sProgressOptimizing = "Optimizing...";
// Extension blocks.
inline constexpr const char* sInvalidExtension = "Invalid extension introducer";
inline constexpr const char* sBadExtensionInstance =
    "Internal error: Extension Instance does not match Extension Label";
inline constexpr const char* sInvalidAppExtBlockSize = "Unsupported Application Extension block size";
inline constexpr const char* sInvalidData = "Invalid GIF data";
inline constexpr const char* sUnknownExtension = "Unknown extension type";
// Decoder.
inline constexpr const char* sDecodeTooFewBits = "Decoder bit buffer under-run";
inline constexpr const char* sDecodeCircular = "Circular decoder table entry";
// Stream and block structure.
inline constexpr const char* sOutOfData = "Premature end of data";
inline constexpr const char* sInvalidTrailer = "Invalid Image trailer";
inline constexpr const char* sUnknownBlockType = "Unknown GIF block type";
inline constexpr const char* sUnsupportedVersion = "Unsupported GIF version";
inline constexpr const char* sBadSignature = "Invalid GIF signature";
// Image object.
inline constexpr const char* sUnsupportedClass = "Object type not supported for operation";
// Clipboard.
inline constexpr const char* sFailedToStoreClipboard = "Failed to store GIF on clipboard";
// Drawing.
inline constexpr const char* sNoColorTable = "No global or local color table defined";
// Texts of the platform that the codec raises.
inline constexpr const char* sOutOfResources = "Out of system resources";
inline constexpr const char* sUnsupportedClipboardFormat = "Unsupported clipboard format";
} // namespace gifmsg

} // namespace clipmint

namespace clipmint::gifmsg {
// Our own addition: GIF stores sizes and positions in 16 bits, so larger values are refused rather
// than cut.
inline constexpr const char* sDimensionTooLarge = "Image dimensions exceed the GIF limit of 65535 pixels";
// Our own addition: the frames of one image read from a stream may hold only so many pixels together.
inline constexpr const char* sImageTooLarge = "Image frames exceed the memory limit";
} // namespace clipmint::gifmsg
