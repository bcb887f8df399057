#pragma once
// The form base: a top-level window whose components are found by name, whose event handlers run
// inside one guard, and the application-wide calls (title, minimise, pending messages, error box).
#include <QString>
#include <QWidget>
#include <functional>

#include "platform/ui/Controls.h"
#include "platform/ui/UiServices.h"

namespace clipmint {

// The application object's services.
namespace Application {
// The program's title: the caption of the error box that reports an unhandled error.
QString Title();
void SetTitle(const QString& title);
// Minimises the application: every visible top-level window that is not a tool window.
void Minimize();
// Runs the window messages that are waiting, then returns.
void ProcessMessages();
// Shows the standard error box: the error's own text under the program's title.
void ShowException(IDialogs& dialogs, QWidget* parent, const QString& message);
} // namespace Application

// Runs fn; an exception that escapes it is shown in the standard error box and goes no further, so
// that no exception ever crosses Qt's event loop.
void Guarded(IDialogs& dialogs, QWidget* parent, const std::function<void()>& fn);

// Double-buffered painting for a form and its windowed controls. Nothing to do on Qt: every widget
// already paints through the window's back buffer, so there is no flicker to prevent.
inline void EnableDoubleBuffering(QWidget*) {}

class TForm : public QWidget, public ICaptioned {
    Q_OBJECT
  public:
    TForm(IDialogs& dialogs, const QString& name, QWidget* parent = nullptr);
    QString Caption() const override { return windowTitle(); }
    void SetCaption(const QString& caption) override { setWindowTitle(caption); }
    // The component of this form with that name, matched without regard to case (controls, menu items,
    // dialog components); none when there is none.
    QObject* FindComponent(const QString& name) const;
    IDialogs& Dialogs() const { return *dialogs_; }
    // Wraps a handler so that it runs inside the guard.
    TNotifyEvent Handler(std::function<void()> fn);
    void RunGuarded(const std::function<void()>& fn) { Guarded(*dialogs_, this, fn); }
    void SetColor(const QColor& c);

  protected:
    // The dialog keys: Enter clicks the focused push button, or else the default button; Escape clicks
    // the cancel button. A window without such buttons leaves the keys alone.
    void keyPressEvent(QKeyEvent* e) override;

  private:
    IDialogs* dialogs_;
};

} // namespace clipmint
