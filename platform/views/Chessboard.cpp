/*
 * Paints the chessboard a pixel at a time, each pixel's cell found by floor division of its offset
 * from the anchor; the brush repeats a tile of two by two cells.
 */
#include "platform/views/Chessboard.h"

namespace clipmint {

namespace {

constexpr int kChessCell = 8;

// Rounds down, so FloorDiv(-1, 8) is -1 and cells left of or above the anchor keep their full
// size.
int FloorDiv(int a, int b) {
    return a >= 0 ? a / b : -((-a + b - 1) / b);
}

} // namespace

void PaintChessboard(QImage& picture, QPoint anchor) {
    const QRgb white = qRgb(255, 255, 255);
    const QRgb grey = qRgb(204, 204, 204);
    for (int y = 0; y < picture.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(picture.scanLine(y));
        const int cy = FloorDiv(y - anchor.y(), kChessCell);
        for (int x = 0; x < picture.width(); ++x)
            row[x] = ((FloorDiv(x - anchor.x(), kChessCell) + cy) & 1) ? grey : white;
    }
}

QBrush ChessboardBrush() {
    QImage tile(2 * kChessCell, 2 * kChessCell, QImage::Format_RGB32);
    PaintChessboard(tile, QPoint(0, 0));
    return QBrush(tile);
}

} // namespace clipmint
