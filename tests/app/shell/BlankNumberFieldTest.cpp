// A number field left blank where a blank means nothing, in each program: it shows its smallest value
// once the user leaves it, and the GIF and the settings file take that value.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/app/WidgetInput.h"
#include "tests/app/main/VideoWindowSupport.h"
#include "tests/legacy-gifwriter/GiflibRecords.h"
#include "tests/legacy/main/LegacyWindowSupport.h"

using namespace clipmint;

namespace {

struct BlankField {
    const char* name;
    const char* shown; // once left
    const char* setting;
};

struct Clipmint : apptest::ClipmintProgram {
    static std::vector<BlankField> Fields() { return {{"SpinEditSpeed", "10", "Speed=10"}}; }
};
struct Legacy : legacytest::LegacyProgram {
    static std::vector<BlankField> Fields() {
        return {{"SpinEditSpeed", "10", "Speed=10"}, {"SpinEditQuality", "20", "Quality=20"}};
    }
};

template <class Program> class BlankNumberField : public ::testing::Test {};
using Programs = ::testing::Types<Clipmint, Legacy>;
TYPED_TEST_SUITE(BlankNumberField, Programs, apptest::ProgramNames);

TYPED_TEST(BlankNumberField, ShowsItsSmallestValueWhenLeftAndTheGifAndTheSettingsTakeIt) {
    apptest::FakeProgramWindow<TypeParam> w;
    w.OpenAndMark(2, 6);
    auto& f = *w.form;
    for (const BlankField& field : TypeParam::Fields()) {
        SCOPED_TRACE(field.name);
        TSpinEdit* edit = f.template Ctl<TSpinEdit>(field.name);
        apptest::ClearWithBackspace(edit);
        EXPECT_EQ(edit->Text().toStdString(), "") << "blank while the user is in it";
        apptest::LoseFocus(edit);
        EXPECT_EQ(edit->Text().toStdString(), field.shown);
    }
    apptest::Screenshot(*f.template Ctl<QWidget>("PanelGif"),
                        std::string("blank-left-") + TypeParam::kName + ".png");
    // Speed 10 %: each of the five pictures of 40 ms is shown for 400 ms (pictures alike may share a
    // frame).
    const std::string out = w.folder.Path() + "clip.gif";
    w.folder.dialogs.files.push_back(QString::fromStdString(out));
    f.template Ctl<TBitmapButton>("BtnSave")->Click();
    const std::string bytes = testsupport::ReadFile(out);
    const giflibtest::SlurpedFile gif = legacytest::ReadGifRecords({bytes.begin(), bytes.end()});
    ASSERT_EQ(gif.error, "");
    int shown = 0;
    for (const auto& frame : gif.frames)
        shown += frame.delay;
    EXPECT_EQ(shown, 5 * 40);

    EXPECT_TRUE(f.Window().close());
    const std::string ini = testsupport::ReadFile(w.folder.Path() + "Options.ini");
    for (const BlankField& field : TypeParam::Fields())
        EXPECT_NE(ini.find(std::string(field.setting) + "\r\n"), std::string::npos) << field.setting << "\n"
                                                                                    << ini;
}

} // namespace
