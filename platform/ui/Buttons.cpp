#include "platform/ui/Buttons.h"

#include <QApplication>
#include <QEvent>
#include <QEventLoop>
#include <QScreen>
#include <QWindow>

#include "platform/ui/Desktop.h"
#include "platform/ui/Form.h"

namespace clipmint {

namespace {

constexpr const char* kModalResult = "ModalResult";
std::function<void(TForm&)>& ModalHook() {
    static std::function<void(TForm&)> hook;
    return hook;
}

// Ends the loop when the window is hidden, by a button or the close box.
class THideWatch : public QObject {
  public:
    THideWatch(QWidget& w, QEventLoop& loop) : loop_(loop) { w.installEventFilter(this); }

  protected:
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Hide)
            loop_.quit();
        return false;
    }

  private:
    QEventLoop& loop_;
};

} // namespace

TButton::TButton(QWidget* parent, const QString& name, const QString& caption)
    : QPushButton(caption, parent) {
    setObjectName(name);
    setAutoDefault(false);
    connect(this, &QPushButton::clicked, this, [this] {
        if (OnClick)
            OnClick();
        if (modalResult_ != TModalResult::None) {
            if (auto* form = qobject_cast<TForm*>(window()))
                EndModal(*form, modalResult_);
        }
    });
}

TModalResult ShowModal(TForm& form) {
    form.setProperty(kModalResult, static_cast<int>(TModalResult::None));
    // Centred on the window it was opened from and kept above it, the whole window on the screen.
    if (const QWidget* owner = QApplication::activeWindow(); owner && owner != &form) {
        MoveOnScreen(form, owner->frameGeometry().center() - form.rect().center());
        form.winId();
        if (form.windowHandle() && owner->windowHandle())
            form.windowHandle()->setTransientParent(owner->windowHandle());
    } else if (form.testAttribute(Qt::WA_Moved)) {
        MoveOnScreen(form, form.pos());
    } else if (const QScreen* screen = form.screen()) {
        // Never placed: its position means nothing yet, so it opens in the middle of its screen.
        MoveOnScreen(form, screen->availableGeometry().center() - form.rect().center());
    }
    if (ModalHook()) {
        form.show();
        ModalHook()(form);
    } else {
        form.setWindowModality(Qt::ApplicationModal);
        QEventLoop loop;
        THideWatch watch(form, loop);
        form.show();
        if (form.isVisible())
            loop.exec();
    }
    form.hide();
    const TModalResult r = ModalResultOf(form);
    return r == TModalResult::None ? TModalResult::Cancel : r;
}

void EndModal(TForm& form, TModalResult result) {
    form.setProperty(kModalResult, static_cast<int>(result));
    form.hide();
}

TModalResult ModalResultOf(const TForm& form) {
    return static_cast<TModalResult>(form.property(kModalResult).toInt());
}

void SetModalHook(std::function<void(TForm&)> hook) {
    ModalHook() = std::move(hook);
}

} // namespace clipmint
