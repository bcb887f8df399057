#pragma once
// The chessboard the views show where a picture lets the background through: white and grey cells of
// eight pixels, so that a picture of any colour stands out from it.
#include <QBrush>
#include <QImage>
#include <QPoint>

namespace clipmint {

// Fills a picture of 32 bits a pixel with the chessboard, its cells counted from anchor (a point of the
// picture, which may lie outside it).
void PaintChessboard(QImage& picture, QPoint anchor);

// The chessboard as a brush, its cells counted from the brush's origin.
QBrush ChessboardBrush();

} // namespace clipmint
