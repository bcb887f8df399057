#pragma once
// What the desktop the program runs on can do, and where windows may stand on it.
#include <QPoint>
#include <QRect>

class QWidget;

namespace clipmint {

// Whether translucent windows are blended with what lies beneath them. On X11 that needs a running
// compositing manager; without one a translucent window shows as an opaque black box.
bool DesktopComposites();

// The top-left that puts a window frame of the rectangle's size as near its place as the area allows
// while the whole frame lies inside; a frame larger than the area keeps its top-left corner inside.
QPoint KeepInside(const QRect& frame, const QRect& area);

// Moves the top-level window so that its frame's top-left is at the point, or as near it as the
// available area (without task bars and docks) of the screen there allows the whole frame to be seen.
void MoveOnScreen(QWidget& window, QPoint frameTopLeft);

} // namespace clipmint
