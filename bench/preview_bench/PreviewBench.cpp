// preview_bench [--side-scale PCT]
// Renders the preview window of a 3840x2160 picture at 500 % (the whole scaled picture as the frame,
// cropped at 0, 0, 256 colours) and paints its view at fit, at 100 % and after a zoom-in. Then paints a
// text design of ten shadowed 8000x8000 objects on a 640x360 layer, saved to and read back from a
// design file. The render's peak memory is the rise of the process's peak resident size over what it
// held before the render; its page faults are the minor faults it took (fresh memory first touched).
#include <QApplication>
#include <QDir>
#include <QTemporaryDir>

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>

#include "app/preview/FrmPreveiw.h"
#include "platform/ui/UiServices.h"
#include "platform/views/VectorView.h"

using namespace clipmint;

namespace {

constexpr int kWidth = 3840, kHeight = 2160, kScale = 500;

// The resident size now and at its peak, in kB (/proc/self/status).
long StatusKb(const char* key) {
    std::ifstream in("/proc/self/status");
    std::string line;
    const std::string k = std::string(key) + ":";
    while (std::getline(in, line))
        if (line.rfind(k, 0) == 0)
            return std::stol(line.substr(k.size()));
    return -1;
}

// Starts the peak resident size again from the present one.
void ResetPeak() {
    std::ofstream("/proc/self/clear_refs") << "5";
}

// Minor page faults of the process so far.
long MinorFaults() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_minflt;
}

double MsSince(std::chrono::steady_clock::time_point t0) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

template <typename F> double TimeMs(F&& f) {
    const auto t0 = std::chrono::steady_clock::now();
    f();
    return MsSince(t0);
}

// Colour bars over a gradient, so that the quantizer has work to do.
TFrameBitmap Picture() {
    TFrameBitmap b;
    b.SetSize(kWidth, kHeight);
    for (int y = 0; y < kHeight; ++y) {
        uint8_t* row = b.ScanLine(y);
        for (int x = 0; x < kWidth; ++x) {
            const int bar = x * 6 / kWidth;
            row[4 * x + 0] = static_cast<uint8_t>((bar & 1) ? 230 : y * 255 / kHeight);
            row[4 * x + 1] = static_cast<uint8_t>((bar & 2) ? 220 : x * 255 / kWidth);
            row[4 * x + 2] = static_cast<uint8_t>((bar & 4) ? 210 : (x + y) & 255);
            row[4 * x + 3] = 0;
        }
    }
    return b;
}

double ShadowedDesignPaintMs(const QString& dir) {
    const std::string file = QDir(dir).filePath(QStringLiteral("w.tmp")).toStdString();
    {
        TVectorView design(nullptr);
        design.LayerAt(0).Bitmap.Allocate(640, 360, TIEPixelFormat::ie24RGB);
        for (int i = 0; i < 10; ++i) {
            TVectorObject o;
            o.Left = -4000 + 300 * i;
            o.Top = -4000 + 200 * i;
            o.Width = o.Height = 8000;
            o.Text = "Shadowed text " + std::to_string(i);
            o.Font.Height = 40;
            o.Shadow = true;
            design.AddObject(o);
        }
        design.SaveObjectsFile(file);
    }
    TVectorView view(nullptr);
    view.resize(496, 280);
    if (!view.LoadObjectsFile(file)) {
        std::fprintf(stderr, "the design did not reopen\n");
        return -1;
    }
    view.show();
    double slowest = 0;
    for (double zoom : {1.0, 0.5, 2.0})
        slowest = std::max(slowest, TimeMs([&] {
                               view.SetZoom(zoom);
                               (void)view.grab();
                           }));
    const double flatten = TimeMs([&] { view.FlattenObjects(); });
    std::printf("shadowed_design_flatten_ms: %.0f\n", flatten);
    return slowest;
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    TQtDialogs dialogs;
    QTemporaryDir dir;

    const TFrameBitmap picture = Picture();
    TImageBitmap watermark;
    watermark.Allocate(1, 1, TIEPixelFormat::ie24RGB);
    const int gifWidth = kWidth * kScale / 100;
    const int gifHeight = kHeight * kScale / 100;
    const TPreviewOptions options{false, kScale, gifWidth, gifHeight, 0, 0, 0, 0, 8};
    TPreviewSetup setup;
    setup.Dialogs = &dialogs;
    setup.AppDir = dir.path();
    setup.Picture = [&]() -> const TFrameBitmap& { return picture; };
    setup.Watermark = [&]() -> const TImageBitmap& { return watermark; };
    TPreviewHolder holder;

    const long before = StatusKb("VmRSS");
    ResetPeak();
    const long faultsBefore = MinorFaults();
    const double renderMs = TimeMs([&] { holder.Show(setup, QStringLiteral("Gif preview"), 0, 0, options); });
    const long faults = MinorFaults() - faultsBefore;
    const long peakKb = StatusKb("VmHWM") - before;
    const long limitKb = static_cast<long>(int64_t{gifWidth} * gifHeight * 4 / 1024) + 64 * 1024;
    TFrmPreveiw* preview = holder.Window();
    if (!preview) {
        std::fprintf(stderr, "the preview did not open\n");
        return 1;
    }
    std::printf("frame: %dx%d  render_ms: %.0f  render_page_faults: %ld\n", gifWidth, gifHeight, renderMs,
                faults);
    std::printf("render_peak_mb: %.1f  limit_mb: %.1f  %s\n", peakKb / 1024.0, limitKb / 1024.0,
                peakKb <= limitKb ? "within" : "OVER");

    TLayeredView& view = *preview->findChild<TLayeredView*>(QStringLiteral("ImageView1"));
    QApplication::processEvents();
    double slowest = 0;
    const auto paint = [&](const char* what) {
        view.Refresh(); // each paint composes what it shows afresh
        const double ms = TimeMs([&] { (void)view.grab(); });
        std::printf("paint %-8s %.1f ms (zoom %.4f)\n", what, ms, view.Zoom());
        slowest = std::max(slowest, ms);
    };
    paint("fit");
    view.SetZoom(1.0);
    paint("100%");
    view.SetZoom(view.Zoom() * 1.2);
    paint("zoom-in");

    std::printf("shadowed_design_paint_ms: %.0f\n", ShadowedDesignPaintMs(dir.path()));
    holder.Close();
    std::printf("preview_paint_ms: %.0f\n", slowest);
    return 0;
}
