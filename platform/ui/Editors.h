#pragma once
// Spin edits, drop-down lists and the track bar, with the change events the option rules and the
// navigation expect of them.
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QSlider>
#include <algorithm>
#include <functional>
#include <optional>

#include "platform/ui/Controls.h"

namespace clipmint {

// A number field with arrows. Its value is its text read as a number; a text that is no number reads
// as the minimum. A blank field reads as the value the program gave it (SetBlankValue), else as 0 where
// 0 lies within minimum..maximum; either way it stays blank when left. Anywhere else a blank means
// nothing: it reads as the minimum and shows it once the field is left. Every change of the text fires
// OnChange; setting a value clamps it into minimum..maximum; a typed value is clamped when the field
// loses the focus, and OnExit follows; setting the maximum re-applies the current value.
class TSpinEdit : public QAbstractSpinBox {
    Q_OBJECT
  public:
    explicit TSpinEdit(QWidget* parent, const QString& name = {});
    double Value() const;
    // The value rounded to an integer, halves to even.
    int IntValue() const;
    void SetValue(double v);
    // The minimum in force: the one set, lowered to the maximum while the maximum stands below it (it
    // comes back as soon as the maximum allows it).
    double Min() const { return std::min(min_, max_); }
    double Max() const { return max_; }
    // A minimum above the maximum raises the maximum with it.
    void SetMin(double v);
    // Re-applies the current value within the new range.
    void SetMax(double v);
    double Increment() const { return increment_; }
    void SetIncrement(double v) { increment_ = v; }
    QString Text() const;
    void SetText(const QString& text);

    // What a blank field stands for, where the program gives a blank a meaning of its own.
    void SetBlankValue(double v) { blankValue_ = v; }
    // The text was typed by the user and the field has not been left since: a rule may wait for the
    // user to finish before it corrects the value.
    bool Typing() const { return typing_; }

    void stepBy(int steps) override;
    TNotifyEvent OnChange;
    // The field lost the focus after the user typed into it, once its value was clamped.
    TNotifyEvent OnExit;

  protected:
    StepEnabled stepEnabled() const override;
    QValidator::State validate(QString& input, int& pos) const override;
    void focusOutEvent(QFocusEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

  private:
    static QString Format(double v);
    // A blank field has no meaning of its own: it takes the minimum.
    bool BlankTakesMinimum() const { return !blankValue_ && (Min() > 0 || max_ < 0); }
    std::optional<double> blankValue_;
    bool typing_ = false;
    double min_ = 0;
    double max_ = 100;
    double increment_ = 1;
};

// A drop-down list. OnChange fires when the user picks an item; the program's changes are silent.
// Replacing the items leaves no item selected.
class TComboBox : public QComboBox {
    Q_OBJECT
  public:
    explicit TComboBox(QWidget* parent, const QString& name = {});
    int ItemIndex() const { return currentIndex(); }
    // An index outside the list selects nothing.
    void SetItemIndex(int i);
    QStringList Items() const;
    void SetItems(const QStringList& items);

    TNotifyEvent OnChange;
};

// The track bar: a position within Min..Max, a selection range drawn on the channel, and key
// handling that the window can take over before the track bar's own. Every change of the position,
// by the user or the program, fires OnChange.
class TTrackBar : public QSlider {
    Q_OBJECT
  public:
    explicit TTrackBar(QWidget* parent, const QString& name = {});
    int Position() const { return value(); }
    void SetPosition(int p) { setValue(p); }
    int Min() const { return minimum(); }
    int Max() const { return maximum(); }
    void SetMin(int v) { setMinimum(v); }
    void SetMax(int v) { setMaximum(v); }
    int SelStart() const { return selStart_; }
    int SelEnd() const { return selEnd_; }
    void SetSelStart(int v) {
        selStart_ = v;
        update();
    }
    void SetSelEnd(int v) {
        selEnd_ = v;
        update();
    }
    // Horizontal position of a track value in the control, for drawing and clicks.
    int PositionToX(int value) const;
    int XToPosition(int x) const;
    // The thumb is held by the mouse (from the press to the release, or until the track bar loses
    // the focus or is hidden: a window opened meanwhile keeps the release from it).
    bool Dragging() const { return dragging_; }

    TNotifyEvent OnChange;
    // The mouse let go of the thumb; ReleasePosition is the position under the mouse there.
    TNotifyEvent OnRelease;
    int ReleasePosition() const { return releasePosition_; }
    // Runs before the track bar's own key handling; setting `consumed` keeps the key from it.
    std::function<void(int key, Qt::KeyboardModifiers mods, bool& consumed)> OnKeyDown;

  protected:
    void keyPressEvent(QKeyEvent* e) override;
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    void hideEvent(QHideEvent* e) override;

  private:
    // Moves the position by delta, stopping at Min and Max.
    void MoveBy(int64_t delta);

    static constexpr int kMargin = 11; // half the thumb's width: the channel's ends
    int selStart_ = 0;
    int selEnd_ = 0;
    bool dragging_ = false;
    int releasePosition_ = 0;
};

} // namespace clipmint
