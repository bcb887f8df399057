#pragma once
// Captions that fit their text in the fonts actually used. A label or check box keeps the place its
// window gave it as an anchor (its left edge, or its right edge when it is right-aligned, and its row)
// and takes the room left free around it: the text grows away from the anchor up to the next control
// or the edge of its parent, breaks into lines where the rows above and below leave room, and only
// then is drawn smaller, down to three quarters of its size. A single word too long for any of that
// breaks where it must.
#include <QFont>
#include <QRect>
#include <QString>
#include <utility>
#include <vector>

class QPainter;
class QWidget;

namespace clipmint {

enum class TCaptionWrap { None, Words, Anywhere };

// How a caption is drawn after fitting, and the place it is fitted from.
struct TCaptionFit {
    qreal Scale = 1.0; // the letters are drawn at this part of the control's font size
    TCaptionWrap Wrap = TCaptionWrap::None;
    bool Anchored = false; // fitted once: later texts are fitted from the same anchor
    QRect Anchor;          // the place before the first fit, or after the window moved the control
    QRect Fitted;          // where the last fit put the control
    bool Adjusted() const { return Scale != 1.0 || Wrap != TCaptionWrap::None; }
};

// A control whose caption is fitted (TLabel, TCheckBox).
class IFittedCaption {
  public:
    virtual ~IFittedCaption() = default;
    virtual TCaptionFit& CaptionFit() = 0;
    // Whether the control takes part (a label the window wraps or sizes itself does not).
    virtual bool FitsCaption() const = 0;
    // Whether it grows to the left, keeping its right edge.
    virtual bool GrowsLeft() const = 0;
    // Whether it keeps at least the width and the row height its window gave it.
    virtual bool KeepsAnchorWidth() const = 0;
    virtual bool KeepsRow() const = 0;
    // The size the control needs for its caption drawn at scale: on one line, or broken into lines
    // for a control of the given width.
    virtual QSize CaptionExtent(qreal scale, TCaptionWrap wrap, int width) const = 0;
    // Draws the caption so from now on.
    virtual void ApplyCaptionFit(qreal scale, TCaptionWrap wrap) = 0;
};

// The font at scale of its size.
QFont ScaledFont(const QFont& font, qreal scale);
// The size of text laid out in a font: on one line, or broken into lines no wider than width where
// it can be (a line holding a longer word is wider).
QSize CaptionTextSize(const QFont& font, const QString& text, TCaptionWrap wrap, int width);
// Draws text laid out as CaptionTextSize does it for r's width, aligned in r, in the painter's pen.
void DrawCaptionText(QPainter& p, const QRect& r, const QFont& font, const QString& text, TCaptionWrap wrap,
                     Qt::Alignment alignment);

// A column of right-aligned captions, each ending a few pixels before its field, as the window first
// placed them, with the controls that stand right of the captions in their rows (the fields and what
// follows them), also as first placed.
struct TCaptionColumn {
    std::vector<std::pair<QWidget*, QRect>> Captions;
    std::vector<std::pair<QWidget*, QRect>> Rows;
    int Shift = 0; // how far the last placing moved the column
};
// Gives the column's captions the room their longest words need at the captions' own size, so that
// none has to shrink or break inside a word: the captions' right edges and the rows move right by what
// the most needing caption lacks, as far as the rows are free up to the next shown control that is not
// in the column. With nothing lacking everything stands where the window first put it. A control
// that something else has moved since the last placing (a language file's own place for it) takes
// that place as its own. Each caption is put back at its place, moved, and fitted from there, so the
// column follows the texts of the language now shown, not what earlier texts made of it. Call before
// the captions are fitted; returns the move.
int PlaceCaptionColumn(TCaptionColumn& column);

// Fits one control's caption into the room its neighbours leave it (nothing for other controls).
void FitCaption(QWidget& control);
// Fits every caption in the window; call once the window is relabelled and its fonts are set. A
// caption fitted once fits itself again when its text changes.
void FitCaptions(QWidget& window);

} // namespace clipmint
