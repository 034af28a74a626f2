#include "platform/ui/Matrix.h"

#include <algorithm>

#include "platform/ui/Replacements.h"

namespace platform {

Matrix::Matrix(const Rect& frame, int rows, int columns)
    : Control(frame), mRows(std::max(rows, 0)), mColumns(std::max(columns, 0)) {
    mCells.resize(static_cast<size_t>(mRows) * static_cast<size_t>(mColumns));
}

MatrixCell* Matrix::cellAtIndex(long index) {
    if (index < 0 || index >= numberOfCells()) return nullptr;
    return &mCells[static_cast<size_t>(index)];
}

const MatrixCell* Matrix::cellAtIndex(long index) const {
    if (index < 0 || index >= numberOfCells()) return nullptr;
    return &mCells[static_cast<size_t>(index)];
}

std::string Matrix::toolTipForCell(long index) const {
    const MatrixCell* cell = cellAtIndex(index);
    return cell ? cell->toolTip : std::string();
}

void Matrix::setToolTipForCell(std::string_view toolTip, long index) {
    MatrixCell* cell = cellAtIndex(index);
    if (!cell) return;
    if (std::optional<std::string> text = replacedToolTip(toolTip))
        cell->toolTip = std::move(*text);
}

void Matrix::removeAllToolTips() {
    Control::removeAllToolTips();
    for (MatrixCell& cell : mCells)
        cell.toolTip.clear();
}

void Matrix::drawRect(const Rect&) {
    GraphicsContext* ctx = GraphicsContext::current();
    if (!ctx || mRows == 0 || mColumns == 0) return;
    const double w = bounds().width() / mColumns, h = bounds().height() / mRows;
    const Color ink = isEnabled() ? Color::white() : Color::white().withAlpha(0.5);
    for (int r = 0; r < mRows; ++r) {
        for (int c = 0; c < mColumns; ++c) {
            const MatrixCell& cell = mCells[static_cast<size_t>(r) * mColumns + c];
            // Row 0 at the top whatever the flipping.
            const double y = isFlipped() ? r * h : bounds().height() - (r + 1) * h;
            ctx->drawText(cell.state == OnState ? "\u2713 " + cell.title : cell.title,
                          Rect(c * w, y, w, h), font(), ink, TextAlignment::Left);
        }
    }
}

}  // namespace platform
