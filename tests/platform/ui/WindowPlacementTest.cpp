// Where windows stand and which keys they take: a frame kept inside the screen's area, a modal window
// opened from a window near the edge kept whole on the screen, the dialog keys only where a window has
// the buttons for them, and the components of an owned tool window staying its own.
#include <QApplication>
#include <QScreen>
#include <gtest/gtest.h>

#include "platform/ui/Buttons.h"
#include "platform/ui/Desktop.h"
#include "platform/ui/Editors.h"
#include "platform/ui/Form.h"
#include "tests/support/QtTestSupport.h"

using namespace clipmint;

// `KeepInside` returns the frame's new top-left corner. Off the right edge, 885 + 616 = 1501
// exceeds 1280, so x becomes 1280 - 616 = 664. Off the bottom, 700 + 200 = 900 exceeds 800, so y
// becomes 600. A frame larger than the area is pinned to the area's top-left corner (0, 30).
TEST(WindowPlacement, FrameIsKeptInsideTheArea) {
    // The area's bottom is 30 + 770 = 800, so "off the bottom" is measured against 800.
    const QRect area(0, 30, 1280, 770); // a 1280 x 800 screen with a 30-pixel panel at the top
    const struct {
        const char* what;
        QRect frame;
        QPoint want;
    } cases[] = {
        {"inside stays", {100, 100, 600, 400}, {100, 100}},
        {"off the right edge", {885, 66, 616, 498}, {664, 66}},
        {"off the left edge", {-22, 200, 660, 440}, {0, 200}},
        {"off the bottom", {50, 700, 300, 200}, {50, 600}},
        {"under the panel", {50, 10, 300, 200}, {50, 30}},
        {"touching the right edge", {680, 100, 600, 400}, {680, 100}},
        {"larger than the area", {-50, -50, 1400, 900}, {0, 30}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(KeepInside(c.frame, area), c.want) << c.what;
}

TEST(WindowPlacement, ModalWindowCentredOnAWindowNearTheEdgeIsWhollyOnScreen) {
    testsupport::ScriptedDialogs dialogs;
    TForm owner(dialogs, QStringLiteral("Owner"));
    // The owner's centre x is about -300 + 479 / 2 = -60.5; centring the 652-wide dialog on it
    // gives about -386, which is the value the message below names.
    owner.setGeometry(-300, 40, 479, 300);
    owner.show();
    owner.activateWindow();
    QApplication::processEvents();
    // The modal window is placed relative to the active window, so the test stops if the platform
    // did not activate the owner.
    ASSERT_EQ(QApplication::activeWindow(), &owner);
    TForm dialog(dialogs, QStringLiteral("Dialog"));
    dialog.resize(652, 410);
    QRect shown;
    // The hook records the frame as the dialog is shown. It is cleared right after, because it
    // captures the local `shown` by reference.
    SetModalHook([&](TForm& f) { shown = f.frameGeometry(); });
    ShowModal(dialog);
    SetModalHook({});
    const QRect area = owner.screen()->availableGeometry();
    EXPECT_TRUE(area.contains(shown)) << shown.x() << "," << shown.y();
    EXPECT_EQ(shown.x(), area.left()) << "centred on the owner would be x = -386";
}

TEST(WindowPlacement, ModalWindowWithoutAnActiveWindowIsCentredUnlessPlaced) {
    testsupport::ScriptedDialogs dialogs;
    // This placement path needs no active window; the assertion stops the test if a window from
    // earlier is still active.
    ASSERT_EQ(QApplication::activeWindow(), nullptr);
    QPoint shownAt;
    SetModalHook([&](TForm& f) { shownAt = f.pos(); });
    {
        TForm dialog(dialogs, QStringLiteral("Dialog"));
        dialog.resize(400, 300);
        ShowModal(dialog);
        const QRect area = dialog.screen()->availableGeometry();
        // This is the top-left corner that puts the dialog's middle on the screen's middle; a
        // Manhattan distance of up to 20 pixels is accepted.
        const QPoint centre = area.center() - dialog.rect().center();
        EXPECT_LE((shownAt - centre).manhattanLength(), 20)
            << "never placed: centred on the screen, not at " << shownAt.x() << "," << shownAt.y();
    }
    {
        TForm dialog(dialogs, QStringLiteral("Dialog"));
        dialog.resize(400, 300);
        // Moving the dialog before `ShowModal` makes it count as placed, so it is expected to stay
        // near (120, 90).
        dialog.move(120, 90);
        ShowModal(dialog);
        EXPECT_LE((shownAt - QPoint(120, 90)).manhattanLength(), 20)
            << "placed: kept where it was, not at " << shownAt.x() << "," << shownAt.y();
    }
    SetModalHook({});
}

// Return and Enter from a non-button press the default button, but a focused button takes Return
// itself even when it is not the default. Escape presses the cancel button wherever the focus is.
TEST(DialogKeys, EnterPressesTheFocusedOrDefaultButtonAndEscapeTheCancelButton) {
    testsupport::ScriptedDialogs dialogs;
    TForm form(dialogs, QStringLiteral("Dialog"));
    auto* edit = new TSpinEdit(&form, QStringLiteral("SpinEdit1"));
    auto* ok = new TButton(&form, QStringLiteral("BtnOk"), QStringLiteral("Ok"));
    ok->setDefault(true);
    auto* other = new TButton(&form, QStringLiteral("BtnOther"), QStringLiteral("Other"));
    auto* cancel = new TButton(&form, QStringLiteral("BtnCancel"), QStringLiteral("Cancel"));
    cancel->SetCancel(true);
    QStringList clicks;
    for (TButton* b : {ok, other, cancel})
        b->OnClick = [&clicks, b] { clicks << b->objectName(); };
    form.show();

    const struct {
        QWidget* focus;
        int key;
        const char* clicked;
    } cases[] = {{edit, Qt::Key_Return, "BtnOk"},     {edit, Qt::Key_Enter, "BtnOk"},
                 {other, Qt::Key_Return, "BtnOther"}, {cancel, Qt::Key_Return, "BtnCancel"},
                 {edit, Qt::Key_Escape, "BtnCancel"}, {other, Qt::Key_Escape, "BtnCancel"}};
    for (const auto& c : cases) {
        // The record is cleared for each case, so each key must click exactly one button.
        clicks.clear();
        testsupport::PressKey(*c.focus, c.key);
        EXPECT_EQ(clicks, QStringList{QString::fromLatin1(c.clicked)}) << c.key << " " << c.clicked;
    }
    // Disabled buttons take no keys.
    ok->setEnabled(false);
    // With Ok and Cancel disabled, neither key falls through to the enabled "Other" button.
    cancel->setEnabled(false);
    clicks.clear();
    testsupport::PressKey(*edit, Qt::Key_Return);
    testsupport::PressKey(*edit, Qt::Key_Escape);
    EXPECT_TRUE(clicks.isEmpty());
}

TEST(DialogKeys, WindowWithoutDialogButtonsLeavesTheKeysAlone) {
    // Like the main window: Escape must not close it, and a tool window it owns lends it no buttons.
    testsupport::ScriptedDialogs dialogs;
    TForm main(dialogs, QStringLiteral("Main"));
    auto* edit = new TSpinEdit(&main, QStringLiteral("SpinEdit1"));
    // The owned window is created with `main` as its owner. Its only button is both the default
    // and the cancel button, so the test checks that neither role leaks to `main`.
    auto* owned = new TForm(dialogs, QStringLiteral("Owned"), &main);
    owned->setWindowFlags(Qt::Tool);
    auto* close = new TButton(owned, QStringLiteral("BtnOk"), QStringLiteral("Close"));
    close->setDefault(true);
    close->SetCancel(true);
    int clicks = 0;
    close->OnClick = [&] { ++clicks; };
    main.show();
    owned->show();
    for (int key : {Qt::Key_Return, Qt::Key_Escape}) {
        testsupport::PressKey(*edit, key);
        // If Escape closed the main window, it would no longer be visible.
        EXPECT_TRUE(main.isVisible());
    }
    EXPECT_EQ(clicks, 0);
    // Nor do the owned window's components answer to the owner's names.
    EXPECT_EQ(main.FindComponent(QStringLiteral("BtnOk")), nullptr);
    EXPECT_EQ(owned->FindComponent(QStringLiteral("BtnOk")), close);
    EXPECT_EQ(main.FindComponent(QStringLiteral("spinedit1")), edit);
}
