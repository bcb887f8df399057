#pragma once
// The small controls the windows are built from: labels, the anti-aliased shadowed label, pictures,
// bitmap buttons, panels that carry their enabled state over to their children, separators, the
// progress bar and check boxes. Texts are always shown as plain text.
#include <QAbstractButton>
#include <QBrush>
#include <QCheckBox>
#include <QFrame>
#include <QImage>
#include <QLabel>
#include <QProgressBar>
#include <QWidget>
#include <functional>
#include <map>

#include "platform/ui/CaptionFit.h"

namespace clipmint {

using TNotifyEvent = std::function<void()>;
// Mouse button pressed: the button and the position in the control.
using TMouseEvent = std::function<void(Qt::MouseButton button, QPoint pos)>;

// A control with a caption that the language files can set.
class ICaptioned {
  public:
    virtual ~ICaptioned() = default;
    virtual QString Caption() const = 0;
    virtual void SetCaption(const QString& caption) = 0;
};

// A plain label. With AutoSize on (the default) it takes the size of its text, keeping its right edge
// when it is right-aligned and its row when it is centred vertically; once its window has fitted it
// (CaptionFit.h), a new text is fitted in the same place. With WordWrap on it breaks its text into
// lines within its width.
class TLabel : public QLabel, public ICaptioned, public IFittedCaption {
    Q_OBJECT
  public:
    explicit TLabel(QWidget* parent, const QString& name = {});
    QString Caption() const override { return text(); }
    void SetCaption(const QString& caption) override;
    bool AutoSize() const { return autoSize_; }
    void SetAutoSize(bool on);
    bool WordWrap() const { return wordWrap(); }
    void SetWordWrap(bool on);
    void SetTextColor(const QColor& c);
    void SetFontStyle(bool bold);
    // Fits the size to the text on one line in the label's font (when AutoSize is on).
    void AdjustBounds();
    // The font the caption is drawn in.
    QFont CaptionFont() const { return ScaledFont(font(), fit_.Scale); }

    TCaptionFit& CaptionFit() override { return fit_; }
    bool FitsCaption() const override { return autoSize_ && !wordWrap(); }
    bool GrowsLeft() const override { return (alignment() & Qt::AlignRight) != 0; }
    bool KeepsAnchorWidth() const override { return false; }
    bool KeepsRow() const override { return (alignment() & Qt::AlignVCenter) != 0; }
    QSize CaptionExtent(qreal scale, TCaptionWrap wrap, int width) const override;
    void ApplyCaptionFit(qreal scale, TCaptionWrap wrap) override;

    TNotifyEvent OnClick;
    TMouseEvent OnMouseDown;

  protected:
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

  private:
    bool autoSize_ = true;
    TCaptionFit fit_;
};

// The anti-aliased label of the title strip: white bold text with a soft dark shadow beneath.
class TAALabel : public QWidget, public ICaptioned {
    Q_OBJECT
  public:
    explicit TAALabel(QWidget* parent, const QString& name = {});
    QString Caption() const override { return caption_; }
    void SetCaption(const QString& caption) override;
    void SetTextColor(const QColor& c) {
        color_ = c;
        update();
    }
    void SetShadow(bool on) {
        shadow_ = on;
        update();
    }
    // The widest the label grows (0: as wide as its caption): a longer caption is cut with an ellipsis,
    // and the whole caption is the label's hint.
    void SetElideWidth(int width);
    void AdjustBounds();

    TNotifyEvent OnClick;

  protected:
    void paintEvent(QPaintEvent*) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void changeEvent(QEvent* e) override;

  private:
    QString caption_;
    QString shown_; // the caption as it fits
    int elideWidth_ = 0;
    QColor color_ = Qt::white;
    bool shadow_ = true;
};

// A picture drawn at its top-left corner, optionally stretched to the control.
class TImage : public QWidget {
    Q_OBJECT
  public:
    explicit TImage(QWidget* parent, const QString& name = {});
    const QImage& Picture() const { return picture_; }
    void SetPicture(const QImage& picture);
    QImage& MutablePicture() { return picture_; }
    void SetStretch(bool on) {
        stretch_ = on;
        update();
    }
    void SetCenter(bool on) {
        center_ = on;
        update();
    }
    // Scaled down, keeping its shape, to fit inside the control (never enlarged).
    void SetFit(bool on) {
        fit_ = on;
        update();
    }
    // A background filled behind the picture (none without a brush) and a one-pixel frame (none of an
    // invalid colour).
    void SetBackground(const QBrush& b) {
        background_ = b;
        update();
    }
    void SetFrameColor(QColor c) {
        frame_ = c;
        update();
    }

    TNotifyEvent OnClick;

  protected:
    void paintEvent(QPaintEvent*) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

  private:
    QImage picture_;
    bool stretch_ = false;
    bool center_ = false;
    bool fit_ = false;
    QBrush background_;
    QColor frame_;
};

// A button painted from one picture per state, its caption in white bold letters over the picture.
class TBitmapButton : public QAbstractButton, public ICaptioned {
    Q_OBJECT
  public:
    enum State { Normal, Hot, Down, Disabled, StateCount };
    explicit TBitmapButton(QWidget* parent, const QString& name = {});
    QString Caption() const override { return text(); }
    void SetCaption(const QString& caption) override {
        setText(caption);
        update();
    }
    void SetPicture(State s, const QImage& picture);
    const QImage& Picture(State s) const { return pictures_[s]; }
    // A small picture drawn left of the caption, or alone when there is none.
    void SetGlyph(const QImage& glyph) {
        glyph_ = glyph;
        update();
    }
    void SetTextColor(const QColor& c) {
        textColor_ = c;
        update();
    }
    // Whether a disabled button dims its caption and glyph (on by default). Off, together with the
    // normal picture as the disabled one, a disabled button looks unchanged.
    void SetDimWhenDisabled(bool dim) {
        dimWhenDisabled_ = dim;
        update();
    }
    // Runs the click handler as a user click would (nothing when disabled).
    void Click();

    TNotifyEvent OnClick;

  protected:
    void paintEvent(QPaintEvent*) override;
    void enterEvent(QEnterEvent* e) override;
    void leaveEvent(QEvent* e) override;

  private:
    QImage pictures_[StateCount];
    QImage glyph_;
    QColor textColor_ = Qt::white;
    bool dimWhenDisabled_ = true;
    bool hot_ = false;
};

// A panel. Disabling it remembers whether each child control was enabled and disables them all;
// enabling it enables again every child that was enabled then and every child it holds no memory of.
// Setting the state the panel already has changes nothing.
class TPanel : public QFrame, public ICaptioned {
    Q_OBJECT
  public:
    explicit TPanel(QWidget* parent, const QString& name = {});
    QString Caption() const override { return caption_; }
    void SetCaption(const QString& caption) override { caption_ = caption; }
    void SetEnabled(bool on);
    bool Enabled() const { return enabled_; }
    // The state a window is designed with: no child states are remembered.
    void InitEnabled(bool on);
    void SetColor(const QColor& c);
    // A rounded face: filled with the fill colour and edged with the border colour.
    void SetFace(const QColor& fill, const QColor& border, int radius);

    TNotifyEvent OnClick;

  protected:
    void mouseReleaseEvent(QMouseEvent* e) override;
    void paintEvent(QPaintEvent* e) override;

  private:
    QString caption_;
    QColor faceFill_;
    QColor faceBorder_;
    int faceRadius_ = 0;
    bool enabled_ = true;
    std::map<QWidget*, bool> remembered_;
};

// Enables or disables any control, through the panel rule for panels.
void SetControlEnabled(QWidget* control, bool on);

// A horizontal etched line.
class TSeparator : public QWidget {
    Q_OBJECT
  public:
    explicit TSeparator(QWidget* parent, const QString& name = {});

  protected:
    void paintEvent(QPaintEvent*) override;
};

// A progress bar counting parts done out of a total (both 64-bit), shown as a percentage.
class TProgressBar : public QProgressBar {
    Q_OBJECT
  public:
    explicit TProgressBar(QWidget* parent, const QString& name = {});
    void SetTotalParts(int64_t total);
    void SetPartsComplete(int64_t done);
    int64_t TotalParts() const { return total_; }
    int64_t PartsComplete() const { return done_; }
    int Percent() const { return value(); }

  private:
    void Recompute();
    int64_t total_ = 100;
    int64_t done_ = 0;
};

// A check box whose click event fires on every change of its state, by the user or the program. Its
// caption is fitted like a label's, growing to the right of the box (CaptionFit.h).
class TCheckBox : public QCheckBox, public ICaptioned, public IFittedCaption {
    Q_OBJECT
  public:
    explicit TCheckBox(QWidget* parent, const QString& name = {});
    QString Caption() const override { return text(); }
    void SetCaption(const QString& caption) override;
    bool Checked() const { return isChecked(); }
    void SetChecked(bool on) { setChecked(on); }
    // The font the caption is drawn in, and where.
    QFont CaptionFont() const { return ScaledFont(font(), fit_.Scale); }
    QRect CaptionRect() const;

    TCaptionFit& CaptionFit() override { return fit_; }
    bool FitsCaption() const override { return true; }
    bool GrowsLeft() const override { return false; }
    bool KeepsAnchorWidth() const override { return true; }
    bool KeepsRow() const override { return true; }
    QSize CaptionExtent(qreal scale, TCaptionWrap wrap, int width) const override;
    void ApplyCaptionFit(qreal scale, TCaptionWrap wrap) override;

    TNotifyEvent OnClick;

  protected:
    void paintEvent(QPaintEvent* e) override;
    bool hitButton(const QPoint& pos) const override;

  private:
    TCaptionFit fit_;
};

} // namespace clipmint
