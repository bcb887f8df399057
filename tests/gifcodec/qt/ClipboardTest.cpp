// The image through the clipboard (Qt's offscreen clipboard) and the picture registry.
#include <QClipboard>
#include <QGuiApplication>
#include <gtest/gtest.h>

#include "gifcodec/GifImage.h"
#include "gifcodec/qt/GifCanvas.h"
#include "gifcodec/qt/GifClipboard.h"
#include "tests/gifcodec/GifTestUtil.h"
#include "tests/gifcodec/qt/GifQtTestSupport.h"
#include "tests/support/TestSupport.h"

using namespace clipmint;

namespace {

// Three 6 x 5 frames of four colours, each frame's pattern shifted by one, with delays 10, 11, 12
// and disposal methods 0, 1, 2.
void FillAnimation(TGIFImage& image) {
    for (int i = 0; i < 3; ++i) {
        giftest::Bytes pixels(30);
        for (size_t p = 0; p < pixels.size(); ++p)
            pixels[p] = static_cast<uint8_t>((p + static_cast<size_t>(i)) % 4);
        TGIFSubImage& frame = giftest::AddRawFrame(image, 6, 5, pixels, 4, i, i);
        auto gce = std::make_unique<TGIFGraphicControlExtension>(frame);
        gce->SetFrameDelay(static_cast<uint16_t>(10 + i));
        gce->SetDisposalMethod(static_cast<uint8_t>(i));
        frame.Extensions().AppendItem(std::move(gce));
    }
    // Inserting at 0 puts the loop extension ahead of the first frame's graphic control extension.
    image.FrameAt(0).Extensions().InsertItem(0, std::make_unique<TGIFAppExtNSLoop>(image.FrameAt(0)));
}

giftest::Bytes SavedBytes(TGIFImage& image) {
    return giftest::Saved(image);
}

std::string GifErrorOf(const std::function<void()>& fn) {
    return giftest::GifErrorOf(fn);
}

} // namespace

TEST(Clipboard, CopyPutsTheGifAndTheBitmap) {
    RegisterGifFormat();
    TGIFImage image;
    FillAnimation(image);
    CopyToClipboard(image);
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(data, nullptr);
    EXPECT_TRUE(data->hasFormat(GifClipboardFormat));
    EXPECT_TRUE(data->hasImage());

    // The GIF format brings the whole animation back.
    TGIFImage fromGif;
    LoadFromClipboardFormat(fromGif, GifClipboardFormat);
    EXPECT_EQ(fromGif.FrameCount(), 3);
    // Equal saved bytes show that the animation comes back through the GIF format unchanged.
    EXPECT_EQ(SavedBytes(fromGif), SavedBytes(image));

    // The bitmap format gives one frame: the picture of the whole image.
    TGIFImage fromBitmap;
    // Filling the image first shows that loading the bitmap format replaces the existing three
    // frames with one.
    FillAnimation(fromBitmap);
    // True colour keeps the bitmap's colours exactly, which the pixel comparison below depends on.
    fromBitmap.PaletteMethod = plTrueColor;
    LoadFromClipboardFormat(fromBitmap, kBitmapClipboardFormat);
    ASSERT_EQ(fromBitmap.FrameCount(), 1);
    const QImage* expected = CurrentBitmap(image);
    ASSERT_NE(expected, nullptr);
    TBitmap frame;
    fromBitmap.FrameAt(0).AssignTo(frame);
    ASSERT_EQ(frame.Width(), expected->width());
    ASSERT_EQ(frame.Height(), expected->height());
    for (int y = 0; y < frame.Height(); ++y)
        for (int x = 0; x < frame.Width(); ++x)
            EXPECT_EQ(ToQColor(frame.Pixel(x, y)).rgb(), expected->pixel(x, y)) << x << "," << y;
}

TEST(Clipboard, EmptyImagePutsNothing) {
    // No frames, or only frames without pixels: there is no GIF to give.
    TGIFImage noFrames, noPixels;
    // Frames of 0 x 0 and 4 x 0 hold no pixels.
    giftest::AddRawFrame(noPixels, 0, 0, {}, 2);
    giftest::AddRawFrame(noPixels, 4, 0, {}, 2);
    for (TGIFImage* empty : {&noFrames, &noPixels}) {
        // Text set beforehand and still there afterwards shows that the copy left the clipboard as
        // it was.
        QGuiApplication::clipboard()->setText("before");
        CopyToClipboard(*empty);
        const QMimeData* data = QGuiApplication::clipboard()->mimeData();
        EXPECT_EQ(data->text(), "before");
        EXPECT_FALSE(data->hasFormat(kGifMimeType));
        QMimeData direct;
        SaveToClipboardFormat(*empty, direct);
        EXPECT_TRUE(direct.formats().isEmpty());
    }
}

TEST(Clipboard, LoadingRefusesMissingFormatsAndDamagedGifs) {
    TGIFImage image;
    QMimeData text;
    text.setText("no picture");
    // A format missing from the data, and a format the loader does not handle at all, give the
    // same error.
    EXPECT_EQ(GifErrorOf([&] { LoadFromClipboardFormat(image, kGifMimeType, &text); }),
              "Unsupported clipboard format");
    EXPECT_EQ(GifErrorOf([&] { LoadFromClipboardFormat(image, kBitmapClipboardFormat, &text); }),
              "Unsupported clipboard format");
    EXPECT_EQ(GifErrorOf([&] { LoadFromClipboardFormat(image, "text/plain", &text); }),
              "Unsupported clipboard format");

    // Clipboard bytes are outside input: they go through the reader and its checks.
    QMimeData notGif;
    // Bytes under the GIF type that begin like a PNG go through the reader and are refused with
    // some error.
    notGif.setData(kGifMimeType, QByteArray("\x89PNG\r\n\x1a\n0000000000", 18));
    EXPECT_NE(GifErrorOf([&] { LoadFromClipboardFormat(image, kGifMimeType, &notGif); }), "");
    // A frame of 65535 x 65535 pixels is refused before its pixels are allocated.
    static const char kHugeFrame[] = "GIF89a\x01\x00\x01\x00\x00\x00\x00"
                                     "\x2c\x00\x00\x00\x00\xff\xff\xff\xff\x00\x08\x00\x3b";
    QMimeData hugeFrame;
    hugeFrame.setData(kGifMimeType, QByteArray(kHugeFrame, sizeof kHugeFrame - 1));
    EXPECT_THROW(LoadFromClipboardFormat(image, kGifMimeType, &hugeFrame), std::exception);
    // The failed load leaves the image without frames.
    EXPECT_EQ(image.FrameCount(), 0);

    QMimeData huge;
    // 70000 pixels wide is beyond what a GIF can record, so the bitmap is refused.
    huge.setImageData(QImage(70000, 1, QImage::Format_RGB32));
    EXPECT_EQ(GifErrorOf([&] { LoadFromClipboardFormat(image, kBitmapClipboardFormat, &huge); }),
              "Image dimensions exceed the GIF limit of 65535 pixels");
}

TEST(Clipboard, PastedGifsHaveTheLowerPixelBudget) {
    // A frame of 16384 x 16385 pixels, just beyond what a GIF from the clipboard may hold: refused
    // before its data are read. A file may hold it (its data are missing here, which is the error).
    static const char kFrame[] = "GIF89a\x00\x40\x01\x40\x00\x00\x00"
                                 "\x2c\x00\x00\x00\x00\x00\x40\x01\x40\x00\x08\x00\x3b";
    const QByteArray bytes(kFrame, sizeof kFrame - 1);
    // The test depends on this frame exceeding kMaxClipboardPixels; if the constant grows past it,
    // this assertion fails first.
    ASSERT_GT(uint64_t{16384} * 16385, kMaxClipboardPixels);
    QMimeData data;
    data.setData(kGifMimeType, bytes);
    TGIFImage image;
    EXPECT_EQ(GifErrorOf([&] { LoadFromClipboardFormat(image, kGifMimeType, &data); }),
              "Image frames exceed the memory limit");
    // After the clipboard load the budget is back at kMaxImagePixels, so the lower clipboard limit
    // applies to that load alone.
    EXPECT_EQ(image.PixelBudget(), kMaxImagePixels); // for that load only
    auto stream = giftest::StreamOf(giftest::Bytes(bytes.begin(), bytes.end()));
    // The same bytes read as a file pass the budget check and fail only later, when the frame data
    // are missing.
    EXPECT_EQ(GifErrorOf([&] { image.LoadFromStream(*stream); }), "Premature end of data");

    // A caller's own lower budget stays the lower one.
    image.SetPixelBudget(100);
    QMimeData small;
    TGIFImage animation;
    FillAnimation(animation); // 3 frames of 30 pixels
    const giftest::Bytes saved = SavedBytes(animation);
    small.setData(kGifMimeType, QByteArray(reinterpret_cast<const char*>(saved.data()),
                                           static_cast<qsizetype>(saved.size())));
    // The three frames hold 90 pixels, within a budget of 100; a budget of 89 refuses them, and
    // the caller's 89 remains afterwards.
    EXPECT_EQ(GifErrorOf([&] { LoadFromClipboardFormat(image, kGifMimeType, &small); }), "");
    image.SetPixelBudget(89);
    EXPECT_EQ(GifErrorOf([&] { LoadFromClipboardFormat(image, kGifMimeType, &small); }),
              "Image frames exceed the memory limit");
    EXPECT_EQ(image.PixelBudget(), 89u);
}

TEST(PictureRegistry, GifFilesOpenAsGifImages) {
    RegisterGifFormat();
    // The extension lookup ignores case: "clip.Gif" is found here, and "clip.gif" is looked up
    // after unregistering.
    const TPictureFormat* format = FindPictureFormat("clip.Gif");
    ASSERT_NE(format, nullptr);
    EXPECT_EQ(format->Description, "GIF Image");
    EXPECT_EQ(GifClipboardFormat, kGifMimeType);

    testsupport::TempDir dir;
    TGIFImage source;
    FillAnimation(source);
    source.SaveToFile(dir.file("a.gif"));
    std::unique_ptr<TGIFImage> picture = LoadPictureFile(dir.file("a.gif"));
    EXPECT_EQ(picture->FrameCount(), 3);
    EXPECT_EQ(GifErrorOf([&] { LoadPictureFile(dir.file("a.bmp")); }), "Unknown picture file extension");

    UnregisterGifFormat();
    EXPECT_EQ(FindPictureFormat("clip.gif"), nullptr);
    // Registering again leaves the format available to later tests.
    RegisterGifFormat();
}
