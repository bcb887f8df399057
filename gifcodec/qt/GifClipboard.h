#pragma once
// The image on the clipboard and in the picture registry. Copying puts two formats on the clipboard:
// the picture of the image as an image and the GIF file's bytes under GifClipboardFormat; pasting
// reads either back, the GIF bytes through the codec's reader with its limits.
#include <QMimeData>
#include <QString>
#include <functional>
#include <memory>
#include <string>

#include "gifcodec/GifImage.h"

namespace clipmint {

// The clipboard format of the GIF bytes ("GIF Image"), set by RegisterGifFormat.
inline const QString kGifMimeType = QStringLiteral("image/gif");
inline QString GifClipboardFormat;
// The clipboard's bitmap format (a QImage).
inline const QString kBitmapClipboardFormat = QStringLiteral("application/x-qt-image");
// Largest GIF taken from the clipboard.
inline constexpr qsizetype kMaxClipboardGifBytes = qsizetype{256} << 20;
// The most pixels all frames of a GIF taken from the clipboard may hold together. A pasted picture is
// for showing, and a screen shows one frame at a time: this is a 16384 x 16384 frame, or a few
// hundred frames of a large screen.
inline constexpr uint64_t kMaxClipboardPixels = uint64_t{1} << 28;

// A picture format of the registry: files with this extension open as this class.
struct TPictureFormat {
    std::string Extension; // without the dot, upper case
    std::string Description;
    std::function<std::unique_ptr<TGIFImage>()> Create;
};
void RegisterPictureFormat(const TPictureFormat& format);
void UnregisterPictureFormat(const std::string& extension);
// The format for a file name's extension, found without regard to case; nullptr when none.
const TPictureFormat* FindPictureFormat(const std::string& fileName);
// Opens a picture file by its extension; "Unknown picture file extension" for others.
std::unique_ptr<TGIFImage> LoadPictureFile(const std::string& fileName);

// Once at start-up: "GIF" files and the GIF clipboard format open as TGIFImage; AutoDitherDisplay
// from the screen's depth. UnregisterGifFormat takes the registrations back.
void RegisterGifFormat();
void UnregisterGifFormat();

// Puts the image's formats into the data: the current bitmap as the image, the GIF bytes under
// GifClipboardFormat. An image without pixels (without frames, or with only empty ones) puts nothing.
void SaveToClipboardFormat(TGIFImage& image, QMimeData& data);
// Loads the image from one format of the data (the system clipboard's when data is nullptr).
// "Unsupported clipboard format" when the data holds nothing of that format.
void LoadFromClipboardFormat(TGIFImage& image, const QString& format, const QMimeData* data = nullptr);
// The system clipboard: copy the image (nothing for an image without pixels), paste it from a format.
void CopyToClipboard(TGIFImage& image);

} // namespace clipmint
