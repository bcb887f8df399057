// What the vector view's texts cost and show at every zoom: a design the reader takes paints at 100 %,
// fitted and zoomed in as far as the view goes, and flattens, each within a bound of processor time,
// and zoomed in the view shows the texts' own pixels enlarged.
#include "platform/views/VectorView.h"
#include "tests/support/BenchTiming.h"
#include "tests/support/QtTestSupport.h"
#include "tests/support/TestRerun.h"
#include "tests/support/TestSupport.h"
#include "tests/support/TextDesigns.h"

#include <QFontMetrics>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <iostream>
#include <limits>

using namespace clipmint;

namespace {

constexpr const char* kCostDesignsVariable = "VECTOR_VIEW_COST_DESIGNS";

// A twentieth of the work the reader takes: kHeavyDesignTexts / 20 of the editor's heaviest texts.
constexpr int kTexts = int(kHeavyDesignTexts / 20);

std::string Repeated(const std::string& part, int characters) {
    std::string s;
    for (int n = 0; n < characters;) {
        s += part;
        n += static_cast<int>(QString::fromStdString(part).toUcs4().size());
    }
    // Cut back to whole characters.
    const QList<uint> all = QString::fromStdString(s).toUcs4();
    return QString::fromUcs4(reinterpret_cast<const char32_t*>(all.data()), characters).toStdString();
}

// count texts over a 500 x 500 background, each in a box as wide as its text needs (as the editor
// makes them, at most the widest box a design file holds) centred on the background's middle, so that
// every text crosses the view at any zoom; turned and shadowed.
TVectorDesign CentredTexts(int count, const std::string& text, int fontHeight, int angleTenths) {
    TVectorDesign d;
    const int side = kMaxEditedBackgroundSide;
    d.Layer.Allocate(side, side, TIEPixelFormat::ie24RGB);
    d.Layer.FillArea(0, 0, side - 1, side - 1, TBGR{255, 255, 255});
    QFont font(QStringLiteral("Tahoma"));
    font.setPixelSize(fontHeight);
    const QRect need = QFontMetrics(font).boundingRect(QRect(0, 0, kMaxDesignSide, kMaxDesignSide),
                                                       Qt::AlignLeft | Qt::AlignTop | Qt::TextExpandTabs,
                                                       QString::fromStdString(text));
    for (int i = 0; i < count; ++i) {
        TVectorObject o;
        o.Text = text;
        o.Width = std::min(need.width() + 4, kMaxDesignSide);
        o.Height = std::min(need.height() + 4, kMaxDesignSide);
        o.Left = side / 2 - o.Width / 2 + 7 * i;
        o.Top = side / 2 - o.Height / 2 + 5 * i;
        o.Font.Height = fontHeight;
        o.Font.Color = 0x2040C0;
        o.AngleTenths = angleTenths;
        o.Shadow = true;
        d.Objects.push_back(o);
    }
    return d;
}

// Opens each design file as the text editor does, in a view of its size, and prints the processor
// time its paints at 100 %, fitted and at the largest zoom, and its flattening take; or that the
// reader refused it.
void MeasureDesigns(const std::string& list) {
    std::ifstream in(list);
    for (std::string name, file; in >> name >> file;) {
        TVectorView view(nullptr);
        view.resize(496, 280);
        view.show();
        if (!view.LoadObjectsFile(file)) {
            std::cout << "refused " << name << std::endl;
            continue;
        }
        std::cout << "cost " << name;
        const auto time = [&](const char* what, auto work) {
            const std::clock_t start = std::clock();
            work();
            std::cout << " " << what << " " << testsupport::CpuSecondsSince(start) << std::flush;
        };
        time("100%", [&] {
            view.SetZoom(1.0);
            (void)view.grab();
        });
        time("fitted", [&] {
            view.SetZoom(view.FitZoom());
            (void)view.grab();
        });
        time("largest-zoom", [&] {
            view.SetZoom(std::numeric_limits<double>::max());
            (void)view.grab();
        });
        time("flatten", [&] { view.FlattenObjects(); });
        std::cout << std::endl;
    }
}

} // namespace

// A table of designs at a twentieth of the limits the reader holds texts to, each of a kind whose cost
// does not follow its count of characters alone: long turned texts, letters under combining marks,
// right-to-left words among left-to-right ones, letters of 1000 pixels. Each paints and flattens within
// a bound that holds the whole design at the limits to a few seconds, with room for a slow build on a
// busy machine (processor time, not the clock); or the reader refuses it.
TEST(VectorViewCost, DesignsTheReaderTakesPaintAtEveryZoomAndFlattenWithinABound) {
    if (const char* list = std::getenv(kCostDesignsVariable)) {
        MeasureDesigns(list);
        return;
    }
    const std::string latin = Repeated("Clipmint watermark ", kMaxEditedTextChars);
    // Letters each under as many combining acute accents as a design takes, and one under 8191.
    const std::string marked = Repeated("a" + Repeated("\xCC\x81", kMaxCombiningMarks), kMaxEditedTextChars);
    const std::string stacked = "a" + Repeated("\xCC\x81", 8191);
    const std::string mixed =
        Repeated("Clipmint \xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D 2024 \xD8\xB3\xD9\x84\xD8\xA7\xD9\x85 ",
                 kMaxEditedTextChars);
    // As many 1000 pixel letters as the reader takes for this share of the limits.
    const int bigLetters =
        int(kMaxDesignGlyphWork / 20 / kTexts / (uint64_t(kMaxFontHeight) * kMaxFontHeight));
    const struct {
        const char* name;
        TVectorDesign design;
        bool refused;
    } rows[] = {
        {"plain", CentredTexts(kTexts, latin, kMaxEditedFontHeight, 0), false},
        {"turned", CentredTexts(kTexts, latin, kMaxEditedFontHeight, 450), false},
        {"marks", CentredTexts(kTexts, marked, kMaxEditedFontHeight, 450), false},
        {"stacked-marks", CentredTexts(1, stacked, kMaxEditedFontHeight, 450), true},
        {"right-to-left", CentredTexts(kTexts, mixed, kMaxEditedFontHeight, -300), false},
        {"1000px", CentredTexts(kTexts, Repeated("Wm@", bigLetters), kMaxFontHeight, 450), false},
    };
    testsupport::TempDir dir;
    std::ofstream list(dir.file("designs"));
    for (const auto& row : rows) {
        const std::string file = dir.file(std::string(row.name) + ".tmp");
        const std::vector<uint8_t> bytes = testsupport::DesignBytesPastTheWriter(row.design);
        std::ofstream(file, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        list << row.name << " " << file << "\n";
    }
    list.close();
    const QByteArray output =
        testsupport::RunThisTestAgain(kCostDesignsVariable, QString::fromStdString(dir.file("designs")));
    ASSERT_FALSE(output.isEmpty()) << "the designs were not measured within ten minutes";
    // A twentieth of the few seconds the limits allow in Release, with room for the sanitizers and a
    // machine busy with other work; a view fitted or zoomed in costs little more than one at 100 %.
    constexpr double kBoundSeconds = 8.0;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        QList<QByteArray> fields;
        for (const QByteArray& line : output.split('\n'))
            if (line.split(' ').value(1) == row.name)
                fields = line.split(' ');
        ASSERT_FALSE(fields.isEmpty()) << output.toStdString();
        EXPECT_EQ(fields[0] == "refused", row.refused);
        if (fields[0] == "refused")
            continue;
        ASSERT_EQ(fields.size(), 10) << "the child stopped on " << row.name;
        const auto seconds = [&](const char* what) {
            return fields.value(fields.indexOf(what) + 1).toDouble();
        };
        EXPECT_LT(seconds("100%"), kBoundSeconds);
        EXPECT_LT(seconds("flatten"), kBoundSeconds);
        EXPECT_LT(seconds("fitted"), 2 * seconds("100%") + 0.5);
        EXPECT_LT(seconds("largest-zoom"), 2 * seconds("100%") + 0.5);
        std::cout << fields.join(' ').toStdString() << std::endl;
    }
}

// Zoomed in, the view shows each pixel the texts leave at 100 % as a block of the zoom's size, as it
// shows the background's pixels: turned, shadowed texts across the background's edge, at zooms that
// put the blocks on whole view pixels and between them.
TEST(VectorViewCost, ZoomedInTheViewShowsTheTextsPixelsAt100PercentEnlarged) {
    TVectorView view(nullptr);
    view.resize(420, 320);
    view.LayerAt(0).Bitmap.Allocate(60, 40, TIEPixelFormat::ie24RGB);
    view.LayerAt(0).Bitmap.FillArea(0, 0, 59, 39, TBGR{230, 250, 255});
    for (int i = 0; i < 3; ++i) {
        TVectorObject o;
        o.Text = "Ag\xC3\xA9";
        o.Left = -10 + 25 * i;
        o.Top = 5 + 8 * i;
        o.Width = 50;
        o.Height = 30;
        o.Font.Height = 14 + 6 * i;
        o.Font.Color = 0x2040C0u + 0x300000u * unsigned(i);
        o.AngleTenths = 300 - 250 * i;
        o.Shadow = i != 1;
        view.AddObject(o);
    }
    view.SetZoom(1.0);
    const QImage real = view.grab().toImage();
    // The view pixel under the middle of a background pixel.
    const auto at = [&view](int x, int y) {
        const QPointF p = view.ContentToView(QPointF(x + 0.5, y + 0.5));
        return QPoint(int(std::floor(p.x())), int(std::floor(p.y())));
    };
    QList<QPoint> realAt;
    int inked = 0;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 60; ++x) {
            realAt.push_back(at(x, y));
            inked += real.pixel(realAt.back()) != qRgb(255, 250, 230);
        }
    ASSERT_GT(inked, 200);
    for (const double zoom : {4.0, 5.5}) {
        SCOPED_TRACE(zoom);
        view.SetZoom(zoom);
        const QImage zoomed = view.grab().toImage();
        int differing = 0;
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 60; ++x) {
                const QRgb a = real.pixel(realAt[y * 60 + x]);
                const QRgb b = zoomed.pixel(at(x, y));
                differing += std::abs(qRed(a) - qRed(b)) > 2 || std::abs(qGreen(a) - qGreen(b)) > 2 ||
                             std::abs(qBlue(a) - qBlue(b)) > 2;
            }
        EXPECT_EQ(differing, 0);
    }
}
