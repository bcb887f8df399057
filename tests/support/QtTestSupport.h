#pragma once
// Widget tests: one QApplication for the whole test program (offscreen), and dialogs that answer from
// a script and record what they were asked.
#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPushButton>
#include <QThread>
#include <QTimer>
#include <deque>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <optional>

#include "platform/ui/UiServices.h"

namespace testsupport {

class QtApplicationEnvironment : public ::testing::Environment {
  public:
    void SetUp() override {
        if (!QApplication::instance())
            app_ = std::make_unique<QApplication>(argc_, argv_);
    }
    void TearDown() override { app_.reset(); }

  private:
    int argc_ = 1;
    char name_[16] = "clipmint-tests";
    char* argv_[2] = {name_, nullptr};
    std::unique_ptr<QApplication> app_;
};

// Registers the environment once per test program (include this header from any one test file).
inline const bool kQtEnvironmentRegistered = [] {
    ::testing::AddGlobalTestEnvironment(new QtApplicationEnvironment);
    return true;
}();

// A key pressed with the focus on the control: the event goes to the widget that holds the focus
// there, and on to its window when no one on the way takes it, as the user's key would.
inline void PressKey(QWidget& control, int key) {
    control.setFocus();
    QWidget* target = control.window()->focusWidget() ? control.window()->focusWidget() : &control;
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
    QApplication::sendEvent(target, &release);
}

// Runs the event loop (timers included) until done() holds or 5 s have passed; whether it holds.
inline bool RunEventsUntil(const std::function<bool()>& done) {
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < 5000) {
        QApplication::processEvents();
        QThread::msleep(5);
    }
    return done();
}

// The window's control of that object name and class (the language files name every control the
// same way); a missing one fails the test and comes back null.
template <class T> T* Named(const QObject& window, const char* name) {
    T* control = window.findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(control, nullptr) << name;
    return control;
}

// What a file dialog's own message box showed (its width and title), and whether the dialog stayed open
// once the box was answered.
struct FileDialogBox {
    int width = 0;
    QString title;
    bool dialogStayed = false;
};

// Once the file dialog that opens next is up: accepts it, notes the message box it asks (and hands it
// to look), answers the box, notes whether the dialog stayed open and closes the dialog.
inline void AnswerFileDialogBox(QMessageBox::StandardButton answer, FileDialogBox& seen,
                                std::function<void(QMessageBox&)> look = {}) {
    QTimer::singleShot(0, [&seen, answer, look] {
        QWidget* dialog = QApplication::activeModalWidget();
        ASSERT_NE(dialog, nullptr);
        QTimer::singleShot(0, [&seen, answer, look] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            ASSERT_NE(box, nullptr);
            seen.width = box->width();
            seen.title = box->windowTitle();
            if (look)
                look(*box);
            box->button(answer)->click();
        });
        // Asks and returns once the box is answered.
        QMetaObject::invokeMethod(dialog, "accept");
        seen.dialogStayed = dialog->isVisible();
        dialog->close();
    });
}

// A box of that width has room for the whole title the desktop shows, in a bold title-bar letter,
// beside at least a close button and the window's icon.
inline void ExpectRoomForTitle(int width, const QString& shownTitle) {
    QFont bold = QApplication::font();
    bold.setBold(true);
    EXPECT_GE(width, QFontMetrics(bold).horizontalAdvance(shownTitle) + 80) << shownTitle.toStdString();
}

struct RecordedMessage {
    QString text;
    QString caption;
    clipmint::TMsgIcon icon;
    clipmint::TMsgButtons buttons;
    clipmint::TMsgResult defaultButton;
};

class ScriptedDialogs : public clipmint::IDialogs {
  public:
    std::deque<clipmint::TMsgResult> answers; // next message box answers; Ok/No when empty
    std::deque<std::optional<QString>> files; // next open/save answers; cancelled when empty
    std::vector<RecordedMessage> messages;
    std::vector<clipmint::TFileDialogRequest> fileRequests;
    std::vector<QString> openedUrls;
    bool urlsOpen = true; // whether the desktop opens what it is handed
    // Runs while a message box is up, as a real box's own event loop would run what happens meanwhile
    // (the box taking the focus from the control that had it, a timer going off).
    std::function<void()> whileBoxShown;

    clipmint::TMsgResult MessageBox(QWidget*, const QString& text, const QString& caption,
                                    clipmint::TMsgIcon icon, clipmint::TMsgButtons buttons,
                                    clipmint::TMsgResult defaultButton) override {
        messages.push_back({text, caption, icon, buttons, defaultButton});
        if (whileBoxShown)
            whileBoxShown();
        if (answers.empty())
            return buttons == clipmint::TMsgButtons::YesNo ? clipmint::TMsgResult::No
                                                           : clipmint::TMsgResult::Ok;
        const auto a = answers.front();
        answers.pop_front();
        return a;
    }
    std::optional<QString> OpenFile(QWidget*, const clipmint::TFileDialogRequest& r) override {
        return NextFile(r);
    }
    std::optional<QString> SaveFile(QWidget*, const clipmint::TFileDialogRequest& r) override {
        return NextFile(r);
    }
    std::optional<QColor> ChooseColor(QWidget*, const QColor&) override { return std::nullopt; }
    bool OpenUrl(const QString& target) override {
        openedUrls.push_back(target);
        return urlsOpen;
    }

  private:
    std::optional<QString> NextFile(const clipmint::TFileDialogRequest& r) {
        fileRequests.push_back(r);
        if (files.empty())
            return std::nullopt;
        auto f = files.front();
        files.pop_front();
        return f;
    }
};

} // namespace testsupport
