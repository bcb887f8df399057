#pragma once
// The main window's pictures, drawn in code: the 100 x 100 skin laid out for nine-slice painting,
// the button faces, the title-bar and step glyphs, the open-video picture and the default flag.
#include <QColor>
#include <QImage>
#include <QRegion>
#include <QSize>

namespace clipmint {

inline const QColor kFormColor(224, 232, 241);
// The framed panels of the main windows, and the blue of their captions.
inline const QColor kPanelFill(244, 247, 251);
inline const QColor kPanelBorder(172, 190, 214);
inline const QColor kCaptionBlue(22, 66, 128);

QImage MakeSkinPicture();

// Paints the skin as nine slices onto a picture of the window's size.
void PaintSkinSlices(QImage& target, const QImage& skin);

// The window region of a rounded rectangle from (left, top) to (right, bottom), right and bottom
// exclusive, with corner ellipses of ellipseW x ellipseH, as the window's shape.
QRegion RoundRectRegion(int left, int top, int right, int bottom, int ellipseW, int ellipseH);

enum class TButtonStyle { Command, Tool, TitleBar, TitleClose };
enum class TButtonFace { Normal, Hot, Down, Disabled };
QImage MakeButtonFace(QSize size, TButtonStyle style, TButtonFace face);

enum class TGlyph { Minimize, Close, PrevKeyFrame, NextFrame, NextKeyFrame, Open, Save, Help, GoTo };
QImage MakeGlyph(TGlyph glyph);

QImage MakeOpenVideoPicture(); // 128 x 128
QImage MakeDefaultFlag();      // 18 x 13

} // namespace clipmint
