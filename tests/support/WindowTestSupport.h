#pragma once
// Helpers of the windows' tests: a window's controls by object name, pictures as the decoder hands them
// over, a decoder that shows one such picture, window screenshots saved into the build folder, pixel
// comparisons.
#include "platform/core/FrameBitmap.h"
#include "platform/imaging/ImageBitmap.h"
#include "platform/ui/Form.h"
#include "tests/support/FakeVideoDecoder.h"
#include "tests/support/TestImages.h"

#include <QDir>
#include <QWidget>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace testsupport {

// The control of the window with that object name and type (the language files address every control by
// its name): one of the window's own, not one of a window it opened.
template <class T> T* Ctl(const QWidget& window, const char* name) {
    for (T* c : window.findChildren<T*>(QString::fromLatin1(name))) {
        const QObject* owner = c->parent();
        while (owner && owner != &window && !qobject_cast<const clipmint::TForm*>(owner))
            owner = owner->parent();
        if (owner == &window)
            return c;
    }
    ADD_FAILURE() << "the window has no " << name;
    return nullptr;
}

// A decoded picture: the photo-like test picture as 32-bit B,G,R,A.
inline clipmint::TFrameBitmap PhotoFrame(int w, int h, uint32_t seed = 7) {
    const clipmint::TImageBitmap pic = MakePicture(Picture::PhotoLike, w, h, seed);
    clipmint::TFrameBitmap f;
    f.SetSize(w, h);
    for (int y = 0; y < h; ++y) {
        uint8_t* d = f.ScanLine(y);
        for (int x = 0; x < w; ++x, d += 4) {
            const clipmint::TBGR c = pic.Pixel(x, y);
            d[0] = c.b;
            d[1] = c.g;
            d[2] = c.r;
            d[3] = 255;
        }
    }
    return f;
}

// The scripted decoder, every picture replaced by one given frame.
class PictureDecoder : public FakeVideoDecoder {
  public:
    explicit PictureDecoder(clipmint::TFrameBitmap picture) : picture_(std::move(picture)) {
        pictures = Even(3, 40000, 1, picture_.Width(), picture_.Height());
        duration = 3 * 40000;
        OpenMediaFile("clip.mp4");
    }
    bool RenderFrameToBitmap(clipmint::TFrameBitmap& bitmap) override {
        if (HeldIndex() < 0)
            return false;
        bitmap = picture_;
        return true;
    }

  private:
    clipmint::TFrameBitmap picture_;
};

// The names of the window's controls that Tab reaches, in the order it reaches them.
inline std::vector<std::string> TabOrder(QWidget& window) {
    std::vector<std::string> names;
    for (QWidget* w = window.nextInFocusChain(); w && w != &window; w = w->nextInFocusChain())
        if (w->window() == &window && (w->focusPolicy() & Qt::TabFocus) &&
            !w->objectName().startsWith(QLatin1String("qt_"))) // the editors' own parts
            names.push_back(w->objectName().toStdString());
    return names;
}

// Where Tab starts in both main windows: the command row, the video panel's controls, the progress
// panel's Cancel; the clip marks follow, then the program's own controls.
inline std::vector<std::string> MainWindowTabOrder(const std::vector<std::string>& marksAndOptions) {
    std::vector<std::string> names = {"BtnOpen",        "BtnSave",      "BtnHelp",         "TrackBarPlay",
                                      "BtnPrvKeyFrame", "BtnNextFrame", "BtnNextKeyFrame", "BtnCancel"};
    names.insert(names.end(), marksAndOptions.begin(), marksAndOptions.end());
    return names;
}

// Saves what the window shows as <build>/screenshots/<name>.png; returns the file name.
inline QString SaveScreenshot(QWidget& w, const QString& name, const char* folder) {
    QDir().mkpath(QString::fromUtf8(folder));
    const QString file = QString::fromUtf8(folder) + QStringLiteral("/") + name + QStringLiteral(".png");
    EXPECT_TRUE(w.grab().save(file));
    return file;
}

// 0xRRGGBB of a pixel.
inline uint32_t Rgb(const clipmint::TImageBitmap& b, int x, int y) {
    const clipmint::TBGR c = b.Pixel(x, y);
    return (uint32_t(c.r) << 16) | (uint32_t(c.g) << 8) | c.b;
}

} // namespace testsupport
