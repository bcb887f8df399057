// design_bench [COUNT [NAME]]
// Text designs of COUNT texts (kHeavyDesignTexts, 100, by default), each saved as a design file and reopened
// as the text editor does, then painted in a view of the editor's size and flattened as its OK does (NAME
// picks one):
//   far      texts of 16 KB placed far outside a 500 x 500 layer;
//   huge     turned, shadowed texts of 16 KB in a 1000 pixel font over a 500 x 500 layer;
//   layer    a 4600 x 4600 layer under large turned texts;
//   largest  the editor's longest texts in its largest font, turned and shadowed, each across the whole
//            of a 500 x 500 layer; at the default count the heaviest design the reader takes.
// A design the reader refuses is reported as such and not painted.
#include <QApplication>
#include <QDir>
#include <QTemporaryDir>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/views/VectorView.h"
#include "tests/support/TextDesigns.h"

using namespace clipmint;

namespace {

double SecondsOf(const std::function<void()>& f) {
    const auto t0 = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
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
    const double paint = SecondsOf([&] { (void)view.grab(); });
    const double flatten = SecondsOf([&] { view.FlattenObjects(); });
    std::printf("%-7s load %.3f s  paint %.3f s  flatten %.3f s\n", name, load, paint, flatten);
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
