#pragma once
// TFormShadow: the soft drop shadow of a borderless window. A separate frameless, translucent window
// that lets clicks through, 16 pixels larger than the form on every side, kept behind it and moved
// with it, hidden while the form is minimised, maximised or hidden.
#include <QColor>
#include <QImage>
#include <QRegion>
#include <QWidget>
#include <array>

namespace clipmint {

// entry [c][a] = c * a div 255.
const std::array<std::array<uint8_t, 256>, 256>& PremultiplyTable();

inline constexpr int kShadowMargin = 16;

// One blur pass of radius r in place over the colour channels of a 32-bit bitmap: each pixel's blue,
// green and red become the mean (truncated) of the four diagonal samples at distance r, clamped into
// the bitmap; rows top to bottom, pixels left to right, reading what the pass has already written.
void BlurPass(QImage& bitmap, int r);

// The grey shape of the shadow for a form of formW x formH with the given window region (empty: a
// rectangular form): black, the shape white, three blur passes, then the shape black again.
QImage BuildShadowShape(int formW, int formH, const QRegion& formRegion);

// Colours the bitmap with the shadow colour, premultiplied. Taking alpha first sets each pixel's alpha
// to its blue value (the shade of the grey shape); otherwise the alpha already there is kept.
void RenderShadowPixels(QImage& bitmap, QColor color, bool takeAlpha);

// The finished shadow bitmap: shape, blur and colour.
QImage MakeShadowBitmap(int formW, int formH, const QRegion& formRegion, QColor color);

class TFormShadow : public QWidget {
    Q_OBJECT
  public:
    TFormShadow();
    ~TFormShadow() override;

    // Follows that form (none: detach only).
    void AttachToForm(QWidget* form);
    QWidget* AttachedForm() const { return attachedForm_; }
    void ChangeShadowColor(QColor color);
    QColor ShadowColor() const { return shadowColor_; }
    void SetShadowVisible(bool visible);
    bool ShadowVisible() const { return shadowVisible_; }
    const QImage& ShadowBitmap() const { return shadowBitmap_; }
    // How often the bitmap was redrawn (moving the form repositions it without a redraw).
    int RebuildCount() const { return rebuildCount_; }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent*) override;

  private:
    void RefreshFormFrame();
    // Puts the shadow directly behind the form: on every activation and raise of the form.
    void Restack();
    void RebuildShadow();
    bool FormIsNormal() const;

    QWidget* attachedForm_ = nullptr;
    bool shadowVisible_ = false;
    QColor shadowColor_ = QColor(0, 0, 0);
    QImage shadowBitmap_;
    bool rebuildNeeded_ = true;
    int constantAlpha_ = 255;
    int rebuildCount_ = 0;
    bool restacking_ = false; // raising the form from inside its own raise
    bool composites_ = false; // asked of the desktop when the shadow is wanted, not on every move
};

} // namespace clipmint
