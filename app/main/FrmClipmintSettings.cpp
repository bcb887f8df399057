// The main window's settings: Options.ini mapped onto the controls and fields, and the watermark
// picture kept between runs.
#include "app/core/Settings.h"
#include "app/main/FrmClipmint.h"
#include "platform/core/FlagScope.h"

namespace clipmint {

namespace {

// The watermark as a picture for the thumbnail view, with its alpha plane.
QImage ToQImage(const TImageBitmap& bmp) {
    QImage img(bmp.Width(), bmp.Height(), QImage::Format_ARGB32);
    for (int y = 0; y < bmp.Height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < bmp.Width(); ++x) {
            const TBGR c = bmp.Pixel(x, y);
            row[x] = qRgba(c.r, c.g, c.b, bmp.HasAlphaChannel() ? bmp.Alpha(x, y) : 255);
        }
    }
    return img;
}

} // namespace

void TFrmClipmint::ClearWatermark() {
    WatermarkBitmap.Allocate(1, 1, TIEPixelFormat::ie24RGB);
    WatermarkBitmap.SetPixel(0, 0,
                             TBGR{static_cast<uint8_t>(kFormColor.blue()),
                                  static_cast<uint8_t>(kFormColor.green()),
                                  static_cast<uint8_t>(kFormColor.red())});
    RefreshWatermarkView();
}

void TFrmClipmint::RefreshWatermarkView() {
    ImageWM->SetPicture(HasWatermark() ? ToQImage(WatermarkBitmap) : QImage());
}

void TFrmClipmint::LoadOptions() {
    const std::string dir = AppDir.toStdString();
    const TClipmintOptions o = clipmint::LoadOptions(dir);
    {
        TFlagScope suppress(SuppressChange);
        CurrentLanguage = QString::fromStdString(o.Language);
        CheckBoxCustom->SetChecked(false);
        AppVersion = QString::fromStdString(o.Version);
        SpinEditScale->SetValue(o.Scale);
        SpinEditSpeed->SetValue(o.Speed);
        ComboBoxFrameCount->SetItemIndex(o.FrameCount);
        ComboBoxColor->SetItemIndex(o.Color);
        LabelGifLoop->SetChecked(o.Loop);
        MaxFrameCountAsk = o.MaxFrameCountAsk;
        MaxWHAsk = o.MaxWHAsk;
        WMPosX = o.WMPosX;
        WMPosY = o.WMPosY;
        LabelPos->SetCaption(QStringLiteral("X: %1  Y: %2").arg(WMPosX).arg(WMPosY));
        const std::string picture = WatermarkPictureToLoad(dir, o);
        if (!picture.empty()) {
            // A picture that cannot be read, or is too large, means no watermark; start-up goes on.
            TImageBitmap loaded;
            bool ok = false;
            try {
                ok = loaded.LoadImageFile(picture);
            } catch (const std::exception&) {
                ok = false;
            }
            if (ok) {
                WatermarkBitmap = std::move(loaded);
                RefreshWatermarkView();
            }
        }
    }
}

void TFrmClipmint::SaveOptions() {
    try {
        TClipmintOptions o;
        o.Language = CurrentLanguage.toStdString();
        o.Version = AppVersion.toStdString();
        o.Scale = SpinEditScale->IntValue();
        o.Speed = SpinEditSpeed->IntValue();
        o.FrameCount = ComboBoxFrameCount->ItemIndex();
        o.Color = ComboBoxColor->ItemIndex();
        o.Loop = LabelGifLoop->Checked();
        o.MaxFrameCountAsk = MaxFrameCountAsk;
        o.MaxWHAsk = MaxWHAsk;
        o.WMPosX = WMPosX;
        o.WMPosY = WMPosY;
        const TImageBitmap& wm = WatermarkBitmap;
        clipmint::SaveOptions(AppDir.toStdString(), o, HasWatermark(),
                              [&wm](const std::string& path) { wm.SaveImageFile(path); });
    } catch (const std::exception&) {
        // A settings save that fails stays silent.
    }
}

} // namespace clipmint
