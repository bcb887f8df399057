/*
 * Checks that LoadFormLanguage sets a window's component properties from one INI section.
 * FakeWindow decides which components and properties exist and logs each value set to it. Relabel
 * wraps the lines under test in an [FrmClipmint] section and returns that log. The tests cover
 * SplitString, each property kind, skipped entries, the lines that stop relabelling, and a target
 * that throws.
 */
#include "platform/core/Relabel.h"
#include "platform/core/IniFile.h"
#include "platform/core/Text.h"
#include "tests/support/TestSupport.h"

#include <fstream>
#include <gtest/gtest.h>
#include <map>

using namespace clipmint;

namespace {
// A window with a few components; records what the relabelling sets.
class FakeWindow : public TRelabelTarget {
  public:
    // One entry per property set, in the order the calls arrive.
    std::vector<std::string> log;

    TPropertyKind PropertyKind(const std::string& component, const std::string& property) override {
        // Keyed by lower-case component name; the empty name stands for the window itself.
        static const std::map<std::string, std::vector<std::string>> kComponents = {
            {"", {"Caption", "Left", "Visible"}},
            {"btnsave", {"Caption", "Hint", "Tag", "Visible", "Width"}},
            {"labelgif", {"Caption"}},
            {"comboboxcolor", {"Items", "ItemIndex"}},
            {"pm_german", {"Caption"}},
        };
        const auto c = kComponents.find(LowerCaseAscii(component));
        if (c == kComponents.end())
            return TPropertyKind::None;
        // Property names match without regard to case, and the kind comes from
        // StandardPropertyKind.
        for (const std::string& p : c->second)
            if (SameText(p, property))
                return StandardPropertyKind(p);
        return TPropertyKind::None;
    }
    void SetIntegerProperty(const std::string& c, const std::string& p, int32_t v) override {
        // Integers are logged bare, text in single quotes, and string lists as bracketed items, so
        // each kind can be told apart in the expected logs.
        log.push_back(c + "." + p + ":" + std::to_string(v));
    }
    void SetTextProperty(const std::string& c, const std::string& p, const std::string& v) override {
        log.push_back(c + "." + p + ":'" + v + "'");
    }
    void SetStringsProperty(const std::string& c, const std::string& p,
                            const std::vector<std::string>& v) override {
        std::string joined;
        for (const std::string& s : v)
            joined += "[" + s + "]";
        log.push_back(c + "." + p + ":" + joined);
    }
};

std::vector<std::string> Relabel(const std::string& section) {
    TIniFile ini("", "CP1252");
    // The [Other] section follows the window's own, and its BtnSave.Caption must never show up in
    // any log.
    ini.SetBytes("[FrmClipmint]\n" + section + "[Other]\nBtnSave.Caption=Not this window\n");
    FakeWindow window;
    // Loading counts as success in every case here, even when relabelling stops early.
    EXPECT_TRUE(LoadFormLanguage(window, "FrmClipmint", ini));
    return window.log;
}
using Log = std::vector<std::string>;
} // namespace

TEST(Relabel, SplitStringKeepsInnerEmptyPiecesAndDropsAnEmptyLastOne) {
    using V = std::vector<std::string>;
    // Each "||" is one separator, so the four bars between a and b leave one empty piece.
    EXPECT_EQ(SplitString("a||||b", "||"), (V{"a", "", "b"}));
    // An empty piece after the last separator is dropped; an empty first piece is kept.
    EXPECT_EQ(SplitString("a||", "||"), (V{"a"}));
    EXPECT_EQ(SplitString("||a", "||"), (V{"", "a"}));
    EXPECT_EQ(SplitString("", "||"), V{});
    // A lone "|" is not a separator.
    EXPECT_EQ(SplitString("a|b", "||"), (V{"a|b"}));
    EXPECT_EQ(SplitString("Caption=Clip=GIF", "="), (V{"Caption", "Clip", "GIF"}));
}

TEST(Relabel, EachPropertyKindIsSetFromText) {
    EXPECT_EQ(
        Relabel("LabelGif.Caption = Options\n"
                "BtnSave.Hint=Save the clip\n"
                "btnsave.TAG=$1F\n"
                "BtnSave.Width=-12\n"
                "ComboBoxColor.Items=4||8||16||32||64||128||256\n"
                "ComboBoxColor.ItemIndex=0x2\n"
                "BtnSave.Visible=False\n" // Booleans are ignored
                "PM_German.Caption=Deutsch\n"
                "Caption=Clip=GIF\n" // the window itself; the value ends at the second "="
                ".Left=5\n"),        // an empty component name is the window as well
        (Log{"LabelGif.Caption:'Options'", "BtnSave.Hint:'Save the clip'", "btnsave.TAG:31",
             "BtnSave.Width:-12", "ComboBoxColor.Items:[4][8][16][32][64][128][256]",
             "ComboBoxColor.ItemIndex:2", "PM_German.Caption:'Deutsch'", ".Caption:'Clip'", ".Left:5"}));
}

TEST(Relabel, UnknownComponentsAndPropertiesAreSkipped) {
    EXPECT_EQ(
        Relabel("NoSuchButton.Caption=x\nBtnSave.Font.Size=12\nBtnSave.Glyph=x\nBtnSave.Caption=Save\n"),
        (Log{"BtnSave.Caption:'Save'"}));
}

TEST(Relabel, AMalformedLineStopsTheWindowsRelabelling) {
    struct Case {
        const char* section;
        Log applied;
    };
    // An empty value stops the rest just as a line without "=" does; only an unknown component
    // lets a bad integer pass, because nothing is converted.
    const Case cases[] = {
        {"BtnSave.Caption=Save\nBtnOk.Caption=\nLabelGif.Caption=Late\n", {"BtnSave.Caption:'Save'"}},
        {"BtnSave.Caption=Save\nBtnSave.Tag=abc\nLabelGif.Caption=Late\n", {"BtnSave.Caption:'Save'"}},
        {"LabelGif\nBtnSave.Caption=Late\n", {}},               // a line without "="
        {"BtnSave.Tag=2147483648\nBtnSave.Caption=Late\n", {}}, // out of the integer range
        {"NoSuch.Tag=abc\nBtnSave.Caption=Goes on\n", {"BtnSave.Caption:'Goes on'"}}, // nothing to convert
        {"BtnSave.Caption = a = b\n", {"BtnSave.Caption:'a '"}}, // the value is not trimmed again
    };
    for (const Case& c : cases)
        EXPECT_EQ(Relabel(c.section), c.applied) << c.section;
}

TEST(Relabel, ARepeatedKeyAppliesItsFirstValueEachTimeAndAMissingFileChangesNothing) {
    // Each repeat is applied again, but with the first value of that key.
    EXPECT_EQ(Relabel("BtnSave.Caption=One\nBtnSave.Caption=Two\n"),
              (Log{"BtnSave.Caption:'One'", "BtnSave.Caption:'One'"}));
    testsupport::TempDir dir;
    FakeWindow window;
    // A path whose file does not exist still succeeds and sets nothing.
    EXPECT_TRUE(LoadFormLanguage(window, "FrmClipmint", dir.file("Languages/Nothing.isl")));
    EXPECT_TRUE(window.log.empty());
}

TEST(Relabel, ATargetThatFailsEndsTheRelabellingQuietly) {
    class Failing : public FakeWindow {
        void SetTextProperty(const std::string& c, const std::string& p, const std::string& v) override {
            // The exception ends the relabelling at that line; LoadFormLanguage does not pass it
            // on and still returns true.
            if (v == "boom")
                throw std::runtime_error("widget refused");
            FakeWindow::SetTextProperty(c, p, v);
        }
    } window;
    TIniFile ini("", "CP1252");
    ini.SetBytes("[F]\nBtnSave.Caption=a\nBtnSave.Hint=boom\nLabelGif.Caption=late\n");
    EXPECT_TRUE(LoadFormLanguage(window, "f", ini));
    // Only the caption set before the failure is logged; the later LabelGif line is not applied.
    EXPECT_EQ(window.log, (Log{"BtnSave.Caption:'a'"}));
}
