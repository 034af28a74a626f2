// A matrix: a control laid out as rows and columns of cells, each cell with
// a title, a state, a tag and its own tool tip. Cells are numbered row by
// row. Main thread only.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/CellState.h"
#include "platform/ui/Control.h"

namespace platform {

struct MatrixCell {
    std::string title;
    int state = OffState;
    long tag = 0;
    std::string toolTip;
};

class Matrix : public Control {
public:
    // A matrix of rows × columns empty cells (negative counts give none).
    Matrix(const Rect& frame, int rows, int columns);

    int numberOfRows() const { return mRows; }
    int numberOfColumns() const { return mColumns; }
    long numberOfCells() const { return static_cast<long>(mCells.size()); }
    // Null outside the cells.
    MatrixCell* cellAtIndex(long index);
    const MatrixCell* cellAtIndex(long index) const;

    // The cell's tool tip; empty for none or a cell outside the matrix.
    std::string toolTipForCell(long index) const;
    // Goes through the application's tool-tip replacement; nothing for a
    // cell outside the matrix.
    virtual void setToolTipForCell(std::string_view toolTip, long index);
    // Removes the matrix's own tool tip and every cell's.
    void removeAllToolTips() override;

    void drawRect(const Rect& dirtyRect) override;

private:
    int mRows;
    int mColumns;
    std::vector<MatrixCell> mCells;
};

}  // namespace platform
