// design_bench [COUNT [NAME]]
// Text designs of COUNT texts (kHeavyDesignTexts, 100, by default), each saved as a design file and reopened
// as the text editor does, then painted in a view of the editor's size at 100 %, fitted, at zoom 5 and at
// the largest zoom (50), and flattened as its OK does; processor time (NAME picks one):
//   far      texts of 16 KB placed far outside a 500 x 500 layer;
//   huge     turned, shadowed texts of 16 KB in a 1000 pixel font over a 500 x 500 layer;
//   layer    a 4600 x 4600 layer under large turned texts;
//   marks    the editor's longest texts in its largest font, turned and shadowed, of letters each under
//            as many combining marks as a design file takes;
//   mixed    the same of Hebrew and Arabic words among Latin ones;
//   largest  the editor's longest texts in its largest font, turned and shadowed, each across the whole
//            of a 500 x 500 layer; at the default count the heaviest design the reader takes.
// A design the reader refuses is reported as such and not painted.
#include <QApplication>
#include <QDir>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/views/VectorView.h"
#include "tests/support/BenchTiming.h"
#include "tests/support/TextDesigns.h"

using namespace clipmint;

namespace {

double SecondsOf(const std::function<void()>& f) {
    // Processor time: the machine may be busy.
    const std::clock_t t0 = std::clock();
    f();
    return testsupport::CpuSecondsSince(t0);
}

std::string LongText(size_t bytes) {
    std::string s;
    while (s.size() < bytes)
        s += "Clipmint watermark ";
    s.resize(bytes);
    return s;
}

void Measure(const char* name, TVectorDesign design, const QString& dir) {
    const std::string file = QDir(dir).filePath(QStringLiteral("w.tmp")).toStdString();
    // Written past the writer's own check, which refuses what the reader would.
    const std::vector<uint8_t> bytes = testsupport::DesignBytesPastTheWriter(std::move(design));
    std::ofstream(file, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    TVectorView view(nullptr);
    view.resize(496, 280);
    bool loaded = false;
    const double load = SecondsOf([&] { loaded = view.LoadObjectsFile(file); });
    if (!loaded) {
        std::printf("%-7s refused by the reader in %.3f s\n", name, load);
        std::fflush(stdout);
        return;
    }
    view.show();
    std::printf("%-7s load %.3f s ", name, load);
    // At 100 %, fitted, and zoomed in as far as the editor goes, its middle in the view's middle.
    const struct {
        const char* name;
        std::function<void()> set;
    } zooms[] = {
        {"paint", [&] { view.SetZoom(1.0); }},
        {"fitted", [&] { view.SetZoom(view.FitZoom()); }},
        {"zoom 5", [&] { view.SetZoom(5.0); }},
        {"zoom 50", [&] { view.SetZoom(50.0); }},
    };
    for (const auto& z : zooms) {
        z.set();
        std::printf(" %s %.3f s ", z.name, SecondsOf([&] { (void)view.grab(); }));
        std::fflush(stdout);
    }
    view.SetZoom(1.0);
    const double flatten = SecondsOf([&] { view.FlattenObjects(); });
    std::printf(" flatten %.3f s\n", flatten);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int count = argc > 1 ? std::atoi(argv[1]) : int(kHeavyDesignTexts);
    const QString only = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString();
    QTemporaryDir dir;
    std::printf("%d texts per design\n", count);
    using testsupport::TurnedTexts;
    const std::string longest = LongText(kMaxObjectTextBytes);
    const int far = kMaxObjectCoordinate - kMaxDesignSide;
    const struct {
        const char* name;
        std::function<TVectorDesign()> design;
    } designs[] = {
        {"far",
         [&] {
             return TurnedTexts(500, count, longest, 40, {far, far}, kMaxDesignSide);
         }},
        {"huge",
         [&] {
             return TurnedTexts(500, count, longest, kMaxFontHeight, {-2000, 100}, 5000);
         }},
        {"layer",
         [&] {
             return TurnedTexts(4600, count, LongText(64), 500, {-4000, 2000}, 12000);
         }},
        {"marks",
         [&] {
             // Letters under as many stacked combining acute accents as a design file takes on one.
             std::string marked;
             for (int n = 0; n < kMaxEditedTextChars; ++n)
                 marked += n % (kMaxCombiningMarks + 1) == 0 ? "a" : "\xCC\x81";
             return TurnedTexts(kMaxEditedBackgroundSide, count, marked, kMaxEditedFontHeight, {0, 0}, 400);
         }},
        {"mixed",
         [&] {
             // Hebrew and Arabic words among Latin ones and digits, as many characters as the editor takes.
             const QString words = QString::fromUtf8("Clipmint \u05E9\u05DC\u05D5\u05DD 2024 "
                                                     "\u0633\u0644\u0627\u0645 ");
             QString text;
             while (text.size() < kMaxEditedTextChars)
                 text += words;
             text.truncate(kMaxEditedTextChars);
             return TurnedTexts(kMaxEditedBackgroundSide, count, text.toStdString(), kMaxEditedFontHeight,
                                {-30000, 0}, kMaxDesignSide);
         }},
        {"largest",
         [&] {
             return TurnedTexts(kMaxEditedBackgroundSide, count, LongText(kMaxEditedTextChars),
                                kMaxEditedFontHeight, {-30000, 0}, kMaxDesignSide);
         }},
    };
    for (const auto& d : designs)
        if (only.isEmpty() || only == QLatin1String(d.name))
            Measure(d.name, d.design(), dir.path());
    return 0;
}
