/*
 * Provides application-wide helpers over Qt's application object, an exception guard, and the form
 * base class. Guarded runs a callback and turns any exception that escapes it into the IDialogs
 * error box, captioned with the application display name. TForm sends its handlers through that
 * guard. It finds its own components by object name, ignoring case and skipping those owned by
 * nested TForms. It maps plain Enter and Escape onto push buttons in its own window. Handler
 * captures the form by raw pointer, so a wrapped handler must not run after the form is gone.
 */
#include "platform/ui/Form.h"

#include <QApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <exception>
#include <new>

#include "platform/ui/Buttons.h"

namespace clipmint {

namespace Application {

QString Title() {
    return QGuiApplication::applicationDisplayName();
}

void SetTitle(const QString& title) {
    QGuiApplication::setApplicationDisplayName(title);
}

void Minimize() {
    // Only visible normal windows and dialogs are minimised; tool windows, popups and hidden
    // windows keep their state.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->isWindow() &&
            (w->windowType() == Qt::Window || w->windowType() == Qt::Dialog))
            w->showMinimized();
}

void ProcessMessages() {
    // Handles the events already queued and returns without waiting for more to arrive.
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

void ShowException(IDialogs& dialogs, QWidget* parent, const QString& message) {
    dialogs.MessageBox(parent, message, Title(), TMsgIcon::Error, TMsgButtons::Ok, TMsgResult::Ok);
}

} // namespace Application

void Guarded(IDialogs& dialogs, QWidget* parent, const std::function<void()>& fn) {
    try {
        fn();
    } catch (const std::bad_alloc&) {
        // What the library says ("std::bad_alloc") tells a user nothing.
        Application::ShowException(dialogs, parent, QStringLiteral("Out of memory"));
    } catch (const std::exception& e) {
        // what() is read as UTF-8, so a message in another encoding may show garbled characters.
        Application::ShowException(dialogs, parent, QString::fromUtf8(e.what()));
    } catch (...) {
        Application::ShowException(dialogs, parent, QStringLiteral("Unknown error"));
    }
}

TForm::TForm(IDialogs& dialogs, const QString& name, QWidget* parent) : QWidget(parent), dialogs_(&dialogs) {
    setObjectName(name);
}

QObject* TForm::FindComponent(const QString& name) const {
    if (name.isEmpty())
        return nullptr;
    // findChildren searches the whole subtree, so controls inside containers and layouts are seen
    // too; with duplicate names the first match in that order wins.
    for (QObject* o : findChildren<QObject*>()) {
        // The components of a form this one owns (a tool window) are that form's, not this one's.
        const QObject* holder = o;
        // Climbs until it reaches this form or the nearest TForm. An object under another form is
        // skipped, and so is a nested form itself, since the walk stops on it at once.
        while (holder && holder != this && !qobject_cast<const TForm*>(holder))
            holder = holder->parent();
        if (holder != this)
            continue;
        if (o->objectName().compare(name, Qt::CaseInsensitive) == 0)
            return o;
    }
    return nullptr;
}

TNotifyEvent TForm::Handler(std::function<void()> fn) {
    // fn is moved into the closure, which keeps only the raw this pointer.
    return [this, fn = std::move(fn)] { RunGuarded(fn); };
}

void TForm::keyPressEvent(QKeyEvent* e) {
    // Buttons of this window (not of windows it owns) that a key may click.
    const auto usable = [this](QPushButton* b) {
        return b && b->window() == this && b->isVisible() && b->isEnabled();
    };
    QPushButton* target = nullptr;
    // The keypad flag is masked out so the numeric-pad Enter counts; with Shift, Ctrl or Alt held
    // the key goes to Qt unchanged.
    if ((e->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
            // The focused button wins when usable; otherwise the loop ends on the first usable
            // default button in child order, and later buttons cannot replace it.
            target = qobject_cast<QPushButton*>(focusWidget());
            for (QPushButton* b : findChildren<QPushButton*>())
                if (!usable(target) && b->isDefault())
                    target = b;
        } else if (e->key() == Qt::Key_Escape) {
            // target is still null here, so the first usable cancel button in child order is
            // taken.
            for (TButton* b : findChildren<TButton*>())
                if (!usable(target) && b->Cancel())
                    target = b;
        }
    }
    // No usable target, whether none was found or it is hidden, disabled or in another window: the
    // base class handles the key, which passes it on to the parent.
    if (!usable(target)) {
        QWidget::keyPressEvent(e);
        return;
    }
    // Accepting the event first stops the key from also reaching the parent widget.
    e->accept();
    target->click();
}

void TForm::SetColor(const QColor& c) {
    QPalette p = palette();
    p.setColor(QPalette::Window, c);
    setPalette(p);
    // Without auto-fill a child widget does not paint its Window palette colour, and the new
    // colour would not show.
    setAutoFillBackground(true);
}

} // namespace clipmint
