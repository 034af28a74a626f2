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

/// One cell of a Matrix; a plain value the matrix owns.
struct MatrixCell {
    std::string title;     ///< The text shown, UTF-8.
    int state = OffState;  ///< A CellState; on cells are drawn with a check mark.
    long tag = 0;          ///< A number the application gives the cell.
    std::string toolTip;   ///< The cell's own tool tip; empty for none.
};

/// A matrix: a control laid out as rows and columns of cells, each cell with
/// a title, a state, a tag and its own tool tip. Cells are numbered row by
/// row from 0. The number of cells is fixed when the matrix is made. Main
/// thread only.
class Matrix : public Control {
public:
    /// A matrix of rows × columns empty cells (negative counts give none).
    Matrix(const Rect& frame, int rows, int columns);

    /// The number of rows, columns and cells.
    ///@{
    int numberOfRows() const { return mRows; }
    int numberOfColumns() const { return mColumns; }
    long numberOfCells() const { return static_cast<long>(mCells.size()); }
    ///@}
    /// The cell at `index` (row by row), owned by the matrix; null outside
    /// the cells. Changing a cell does not redraw the matrix.
    ///@{
    MatrixCell* cellAtIndex(long index);
    const MatrixCell* cellAtIndex(long index) const;
    ///@}

    /// The cell's tool tip; empty for none or a cell outside the matrix.
    std::string toolTipForCell(long index) const;
    /// Sets the cell's tool tip through the application's tool-tip
    /// replacement (see replacedToolTip()), which may leave it unchanged;
    /// nothing for a cell outside the matrix.
    virtual void setToolTipForCell(std::string_view toolTip, long index);
    /// Removes the matrix's own tool tip and every cell's.
    void removeAllToolTips() override;

    /// Draws each cell's title (after a check mark when on) left-aligned in
    /// its share of the bounds, row 0 at the top whatever the flipping;
    /// dimmed when disabled. Nothing without a current graphics context.
    void drawRect(const Rect& dirtyRect) override;

private:
    int mRows;
    int mColumns;
    std::vector<MatrixCell> mCells;
};

}  // namespace platform
