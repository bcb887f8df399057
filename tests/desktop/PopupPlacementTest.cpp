// Pop-ups of a freshly started main window on a desktop (a 1280 x 800 X display under a window
// manager), in start after start of each program: the Frame count list opens at its box, a message box
// over the main window and Clipmint Legacy's language menu under its flag. Where they open is read from
// X, not from what Qt believes; a screenshot of the screen at the first fault of a start goes to the
// build folder.
#include "legacy/main/FrmClipmint.h"
#include "platform/ui/Components.h"
#include "platform/ui/Controls.h"
#include "platform/ui/UiServices.h"
#include "tests/app/main/VideoWindowSupport.h"
#include "tests/desktop/DesktopSupport.h"
#include "tests/legacy/main/LegacyWindowSupport.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QMouseEvent>
#include <QTimer>

#include <string>

using namespace clipmint;
using namespace desktoptest;

namespace {

// Starts in a row per program: a start goes wrong in about two of five without the mend, so this
// many catch it with near certainty.
constexpr int kStarts = 12;

// Lets the window manager's answers to a new window arrive.
void Settle() {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 150) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(10);
    }
}

// Where X shows a point of a control of the main window.
QPoint OnScreen(const QWidget& window, const QWidget& control, QPoint at = {}) {
    return desktoptest::OnScreen(window) + control.mapTo(&window, at);
}

QString Where(QPoint p) {
    return QStringLiteral("(%1, %2)").arg(p.x()).arg(p.y());
}

// What went wrong in one start, or nothing.
class StartCheck {
  public:
    StartCheck(QString program, int start)
        : program_(std::move(program)), name_(program_ + QStringLiteral("-start-") + QString::number(start)),
          first_(start == 1) {}
    // The first start's screen, for a person to look at.
    void Shoot(const QString& what) {
        if (first_)
            SaveScreen(QStringLiteral("popup-") + program_ + QStringLiteral("-") + what);
    }
    // A fault is shown on a screenshot of the screen as it is then, the first of a start's.
    void Expect(bool ok, const QString& what) {
        if (ok)
            return;
        if (faults_.isEmpty())
            SaveScreen(QStringLiteral("popup-") + name_);
        faults_ += what + QStringLiteral("; ");
    }
    bool Report() {
        if (!faults_.isEmpty())
            ADD_FAILURE() << name_.toStdString() << ": " << faults_.toStdString();
        return faults_.isEmpty();
    }

  private:
    QString program_;
    QString name_;
    bool first_;
    QString faults_;
};

// The list of a drop-down opens under its box (or over it), its left edge at the box's.
void CheckDropDown(StartCheck& check, QWidget& window, QComboBox& box) {
    const QPoint middle = box.rect().center();
    QMouseEvent press(QEvent::MouseButtonPress, middle, box.mapToGlobal(middle), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&box, &press);
    QWidget* list = box.view()->window();
    check.Expect(RunEventsUntil([&] { return Viewable(*list); }), QStringLiteral("the list did not open"));
    Settle();
    const QPoint boxAt = OnScreen(window, box), listAt = desktoptest::OnScreen(*list);
    const bool atBox = std::abs(listAt.x() - boxAt.x()) <= 2 && listAt.y() >= boxAt.y() - list->height() &&
                       listAt.y() <= boxAt.y() + box.height() + 2;
    check.Expect(atBox, QStringLiteral("%1 opened at %2, its box is at %3")
                            .arg(box.objectName(), Where(listAt), Where(boxAt)));
    check.Shoot(QStringLiteral("list"));
    box.hidePopup();
    RunEventsUntil([&] { return !Viewable(*list); });
}

// A message box of the main window opens over its middle.
void CheckMessageBox(StartCheck& check, QWidget& window) {
    bool seen = false;
    QTimer::singleShot(0, [&] {
        QWidget* box = nullptr;
        seen = RunEventsUntil([&] {
            box = QApplication::activeModalWidget();
            return box && Viewable(*box);
        });
        if (!box)
            return;
        Settle();
        const QPoint boxMiddle = desktoptest::OnScreen(*box) + box->rect().center();
        const QPoint windowMiddle = desktoptest::OnScreen(window) + window.rect().center();
        // Qt centres the box's frame, sized before the box lays itself out, over the window's middle:
        // its client area's middle ends up near, never a few hundred pixels away.
        const QPoint off = boxMiddle - windowMiddle;
        check.Expect(std::abs(off.x()) <= 30 && std::abs(off.y()) <= 60,
                     QStringLiteral("the message box's middle is at %1, the window's at %2")
                         .arg(Where(boxMiddle), Where(windowMiddle)));
        check.Shoot(QStringLiteral("message"));
        qobject_cast<QDialog*>(box)->reject();
    });
    TQtDialogs().MessageBox(&window, QStringLiteral("Where does this open?"), QStringLiteral("Clipmint"),
                            TMsgIcon::Information, TMsgButtons::Ok, TMsgResult::Ok);
    check.Expect(seen, QStringLiteral("the message box did not show"));
}

// Legacy's language menu opens under its flag in the title strip.
void CheckLanguageMenu(StartCheck& check, QWidget& window) {
    auto* flag = testsupport::Ctl<TImage>(window, "ImageLanguage");
    auto* menu = testsupport::Ctl<TPopupMenu>(window, "PopupMenuLanguage");
    flag->OnClick();
    check.Expect(RunEventsUntil([&] { return Viewable(*menu); }),
                 QStringLiteral("the language menu did not open"));
    Settle();
    const QPoint flagAt = OnScreen(window, *flag, QPoint(-1, flag->height() + 1));
    const QPoint menuAt = desktoptest::OnScreen(*menu);
    check.Expect((menuAt - flagAt).manhattanLength() <= 2,
                 QStringLiteral("the language menu opened at %1, under its flag is %2")
                     .arg(Where(menuAt), Where(flagAt)));
    check.Shoot(QStringLiteral("language-menu"));
    menu->close();
    RunEventsUntil([&] { return !Viewable(*menu); });
}

// Shows the window as the program's start does, opens a video, then opens the pop-ups.
template <class Window> bool CheckStart(const QString& program, int start, Window& w, bool languageMenu) {
    StartCheck check(program, start);
    QWidget& window = w.form.Window();
    window.show();
    check.Expect(RunEventsUntil([&] { return Viewable(window); }), QStringLiteral("the window did not show"));
    Settle();
    w.Open();
    CheckDropDown(check, window, *testsupport::Ctl<TComboBox>(window, "ComboBoxFrameCount"));
    CheckMessageBox(check, window);
    if (languageMenu)
        CheckLanguageMenu(check, window);
    return check.Report();
}

// Starts the program's window kStarts times; the number of starts that went wrong.
template <class Window> int WrongStarts(const QString& program, bool languageMenu) {
    int wrong = 0;
    for (int start = 1; start <= kStarts; ++start) {
        {
            Window w;
            wrong += !CheckStart(program, start, w, languageMenu);
            w.form.Window().close();
        }
        Settle();
    }
    return wrong;
}

using PopupPlacement = DesktopTest;

} // namespace

TEST_F(PopupPlacement, ClipmintPopupsOpenAtTheirPlacesInEveryStart) {
    EXPECT_EQ(WrongStarts<apptest::FakeVideoWindow>(QStringLiteral("clipmint"), false), 0)
        << "of " << kStarts << " starts";
}

TEST_F(PopupPlacement, LegacyPopupsOpenAtTheirPlacesInEveryStart) {
    EXPECT_EQ(WrongStarts<legacytest::FakeLegacyWindow>(QStringLiteral("legacy"), true), 0)
        << "of " << kStarts << " starts";
}
