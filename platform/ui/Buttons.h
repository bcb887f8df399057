#pragma once
// The plain push button of dialogs, optionally a toggle that stays down, and the modal run of a form:
// ShowModal returns once a button ended the run with a result or the window was closed.
#include <QPushButton>
#include <functional>

#include "platform/ui/Controls.h"

namespace clipmint {

class TForm;

enum class TModalResult { None, Ok, Cancel };

class TButton : public QPushButton, public ICaptioned {
    Q_OBJECT
  public:
    explicit TButton(QWidget* parent, const QString& name = {}, const QString& caption = {});
    QString Caption() const override { return text(); }
    void SetCaption(const QString& caption) override { setText(caption); }
    // A toggle button stays down after a click until the next one.
    void SetToggle(bool on) { setCheckable(on); }
    bool Down() const { return isChecked(); }
    void SetDown(bool down) { setChecked(down); }
    // What a click ends a modal run with (None: the run goes on).
    void SetModalResult(TModalResult r) { modalResult_ = r; }
    // The cancel button of its window: Escape clicks it (Enter clicks the default button, setDefault).
    bool Cancel() const { return cancel_; }
    void SetCancel(bool on) { cancel_ = on; }
    // Runs the click as a user click would (nothing when disabled).
    void Click() { click(); }

    TNotifyEvent OnClick;

  private:
    TModalResult modalResult_ = TModalResult::None;
    bool cancel_ = false;
};

// Shows the form modally, centred on the active window, until EndModal or its close box; the close
// box counts as Cancel.
TModalResult ShowModal(TForm& form);
// Ends a modal run of the form with the result (hides it).
void EndModal(TForm& form, TModalResult result);
// The result the form's last modal run ended with, or None while it runs.
TModalResult ModalResultOf(const TForm& form);
// Tests replace the modal loop: the hook drives the shown form and returns; ShowModal then returns the
// result a button set (Cancel when none did). An empty hook restores the real loop.
void SetModalHook(std::function<void(TForm&)> hook);

} // namespace clipmint
