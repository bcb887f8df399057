/*
 * Keeps a registry of picture formats keyed by file extension, and moves GIF images to and from
 * the clipboard. Extensions are compared in upper case, and registering an extension again
 * replaces its earlier entry. Copying puts the current bitmap and the serialized GIF bytes into
 * one QMimeData. Pasting GIF bytes first caps their size and lowers the image's pixel budget for
 * that one load. A pasted bitmap has its size checked before it is converted.
 */
#include "gifcodec/qt/GifClipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QScreen>
#include <algorithm>
#include <cctype>
#include <vector>

#include "gifcodec/GifError.h"
#include "gifcodec/qt/GifCanvas.h"
#include "gifcodec/qt/GifDrawing.h"
#include "platform/core/Stream.h"

namespace clipmint {

namespace {

// A function-local static, so the registry exists before its first use.
std::vector<TPictureFormat>& PictureFormats() {
    static std::vector<TPictureFormat> formats;
    return formats;
}

std::string UpperExtension(const std::string& name) {
    const size_t dot = name.rfind('.');
    // A name without a dot is taken whole as the extension: "photo.gif" and "gif" both give "GIF".
    std::string ext = dot == std::string::npos ? name : name.substr(dot + 1);
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return ext;
}

} // namespace

void RegisterPictureFormat(const TPictureFormat& format) {
    // Removing any entry with the same extension first keeps the registry free of duplicates, so
    // the latest registration wins.
    UnregisterPictureFormat(format.Extension);
    PictureFormats().push_back(format);
}

void UnregisterPictureFormat(const std::string& extension) {
    std::erase_if(PictureFormats(), [&](const TPictureFormat& f) {
        return UpperExtension(f.Extension) == UpperExtension(extension);
    });
}

const TPictureFormat* FindPictureFormat(const std::string& fileName) {
    const std::string ext = UpperExtension(fileName);
    for (const TPictureFormat& f : PictureFormats())
        if (UpperExtension(f.Extension) == ext)
            return &f;
    return nullptr;
}

std::unique_ptr<TGIFImage> LoadPictureFile(const std::string& fileName) {
    const TPictureFormat* format = FindPictureFormat(fileName);
    if (!format)
        RaiseGifError("Unknown picture file extension");
    std::unique_ptr<TGIFImage> picture = format->Create();
    picture->LoadFromFile(fileName);
    return picture;
}

void RegisterGifFormat() {
    RegisterPictureFormat({"GIF", "GIF Image", [] { return std::make_unique<TGIFImage>(); }});
    GifClipboardFormat = kGifMimeType;
    // The screen is queried only when a GUI application object exists; otherwise AutoDitherDisplay
    // keeps its value.
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        if (const QScreen* screen = QGuiApplication::primaryScreen())
            AutoDitherDisplay = screen->depth() <= 8;
}

void UnregisterGifFormat() {
    UnregisterPictureFormat("GIF");
    GifClipboardFormat.clear();
}

void SaveToClipboardFormat(TGIFImage& image, QMimeData& data) {
    // An image without pixels has no GIF to give, as one without frames.
    if (!image.HasPixels())
        return;
    if (const QImage* bitmap = CurrentBitmap(image))
        data.setImageData(*bitmap);
    TMemoryStream stream;
    image.SaveToStream(stream);
    // The stream's bytes are copied into the mime data.
    data.setData(kGifMimeType, QByteArray(reinterpret_cast<const char*>(stream.Memory()),
                                          static_cast<qsizetype>(stream.Size())));
}

void LoadFromClipboardFormat(TGIFImage& image, const QString& format, const QMimeData* data) {
    if (!data && qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        data = QGuiApplication::clipboard()->mimeData();
    if (data && format == kGifMimeType && data->hasFormat(kGifMimeType)) {
        const QByteArray bytes = data->data(kGifMimeType);
        // The size is checked before the bytes are copied into a stream.
        if (bytes.size() > kMaxClipboardGifBytes)
            RaiseGifError("GIF on the clipboard is too large");
        TMemoryStream stream;
        stream.Write(bytes.constData(), bytes.size());
        // Rewinding makes the reader start at the first byte written.
        stream.SetPosition(0);
        // The lower budget holds for this load only.
        struct BudgetForLoad {
            TGIFImage& image;
            uint64_t kept;
            ~BudgetForLoad() { image.SetPixelBudget(kept); }
        } budget{image, image.PixelBudget()};
        // The minimum never raises the budget, and the destructor restores the old value even when
        // LoadFromStream throws.
        image.SetPixelBudget(std::min(budget.kept, kMaxClipboardPixels));
        image.LoadFromStream(stream);
        return;
    }
    if (data && format == kBitmapClipboardFormat && data->hasImage()) {
        const QImage picture = qvariant_cast<QImage>(data->imageData());
        if (picture.width() > kMaxGifDimension || picture.height() > kMaxGifDimension ||
            uint64_t(picture.width()) * uint64_t(picture.height()) > kMaxFramePixels)
            RaiseGifError(gifmsg::sDimensionTooLarge);
        image.Assign(QImageToBitmap(picture));
        return;
    }
    RaiseGifError(gifmsg::sUnsupportedClipboardFormat);
}

void CopyToClipboard(TGIFImage& image) {
    if (!image.HasPixels())
        return;
    auto data = std::make_unique<QMimeData>();
    SaveToClipboardFormat(image, *data);
    // The clipboard takes ownership of the mime data once it is released.
    QGuiApplication::clipboard()->setMimeData(data.release());
}

} // namespace clipmint
