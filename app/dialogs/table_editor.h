// The table editor "表格编辑": edits its own copy of a title-block table
// model (columns, rows, merged cells, cell texts, the font of all cells, the
// row height and whether the table is shown) and gives it back only on OK.
//
// The grid is a QTableView whose model is the table (model column = table
// column, model row = table row); the view's two headers are the 10-pixel
// strips of the grid, and every position is painted by the editor itself,
// so a merged cell shows as one box. Each section is the size in pixels
// plus one pixel of grid line.
//
// What the user did not change keeps its exact millimetres: column widths
// are taken back from the grid only for columns whose pixel width the user
// dragged, and row heights change only when the row-height field is edited
// (to a whole number of millimetres from 1 to 30).
#pragma once

#include <QDialog>
#include <QRect>

#include <vector>

#include "app/dialogs/modal_runner.h"
#include "document/title_block_table.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTableView;
class QWidget;
class TUpDown;

namespace platform {
class Canvas;
}

class TfmEditTilanGrid : public QDialog {
    Q_OBJECT

public:
    // Lowest and highest row height (mm) the row-height field takes.
    static constexpr int kMinRowHeight = 1;
    static constexpr int kMaxRowHeight = 30;
    // Width (mm) of a column "增加列" appends.
    static constexpr double kNewColumnWidth = 20.0;
    // Size of the header strips, in pixels.
    static constexpr int kHeaderStrip = 10;

    explicit TfmEditTilanGrid(const TKvTilanGrid& model, QWidget* parent = nullptr);
    ~TfmEditTilanGrid() override;

    // The edited copy; after OK it holds what the caller takes back.
    const TKvTilanGrid& Grid() const { return grid_; }

    QTableView* sgTilan() const { return sgTilan_; }
    QPlainTextEdit* mmoEditcell() const { return mmoEditcell_; }
    QCheckBox* chkShowTilan() const { return chkShowTilan_; }
    QLineEdit* edtRowHeight() const { return edtRowHeight_; }
    TUpDown* udHeight() const { return udHeight_; }
    QPushButton* btnFont() const { return btnFont_; }
    QPushButton* btnOk() const { return btnOk_; }
    QPushButton* btnCancel() const { return btnCancel_; }
    QPushButton* btnAddRow() const { return btnAddRow_; }
    QPushButton* btnAddCol() const { return btnAddCol_; }
    QPushButton* btnDelRow() const { return btnDelRow_; }
    QPushButton* btnDelCol() const { return btnDelCol_; }
    QPushButton* btnHebing() const { return btnHebing_; }
    QPushButton* btnChaifen() const { return btnChaifen_; }

    // Pixels of a length in the grid (fraction dropped) and back.
    static int MmToGridPixels(double mm);
    static double GridPixelsToMm(int px);

    // Rectangle of a table cell in the grid's viewport: from its first
    // visible position to the right and bottom edges of the last visible
    // columns and rows it covers (grid lines inside it included).
    QRect MergedCellRect(const TKvTilanCell& cell) const;

    // Paints the visible positions of the grid on a canvas the size of the
    // view's viewport (the view's paint and the tests call it).
    void PaintGrid(platform::Canvas& canvas, const QRect& area);

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    class TGridModel;
    class TGridView;

    void InitFromGrid();
    void LoadGridView();
    // Column widths the user dragged go into the table, in millimetres;
    // the others keep theirs.
    void SaveColumnWidths();
    void SaveGridView();
    void ApplyToGrid();

    void PaintPosition(platform::Canvas& canvas, int col, int row, const QRect& rect, bool selected);
    void PaintCellText(platform::Canvas& canvas, const TKvTilanCell& cell);
    QRect PositionRect(int col, int row) const;
    // Columns and rows at least partly in view.
    void VisibleRange(int& firstCol, int& firstRow, int& lastCol, int& lastRow) const;
    void ShowCellEditor(const TKvTilanCell& cell);
    void PlaceCellEditor(const TKvTilanCell& cell);
    void FitCellEditor();
    // Stores the open memo's text in its cell and hides it.
    void CommitCellEditor();

    // The selection as table columns and rows (the current position when
    // nothing is selected; -1s without one).
    void SelectionRange(int& c1, int& r1, int& c2, int& r2) const;
    void SetCurrent(int col, int row);
    // The row-height field's value when it holds a whole number 1 to 30.
    bool RowHeightValue(int& value) const;
    // The height a new row takes.
    double NewRowHeight() const;

    void btnAddRowClick();
    void btnAddColClick();
    void btnDelRowClick();
    void btnDelColClick();
    void btnHebingClick();
    void btnChaifenClick();
    void btnFontClick();
    void edtRowHeightChange();
    void btnOkClick();
    void btnCancelClick();
    void sgTilanMouseUp();
    void mmoEditcellChange();
    void mmoEditcellExit();

    TKvTilanGrid grid_;

    TGridModel* model_ = nullptr;
    QTableView* sgTilan_ = nullptr;
    QWidget* pnlBot_ = nullptr;
    QWidget* pnlRight_ = nullptr;
    QWidget* pnlCenter_ = nullptr;
    QCheckBox* chkShowTilan_ = nullptr;
    QLabel* lbl1_ = nullptr;
    QLineEdit* edtRowHeight_ = nullptr;
    TUpDown* udHeight_ = nullptr;
    QPushButton* btnFont_ = nullptr;
    QPushButton* btnOk_ = nullptr;
    QPushButton* btnCancel_ = nullptr;
    QPushButton* btnAddRow_ = nullptr;
    QPushButton* btnAddCol_ = nullptr;
    QPushButton* btnDelRow_ = nullptr;
    QPushButton* btnDelCol_ = nullptr;
    QPushButton* btnHebing_ = nullptr;
    QPushButton* btnChaifen_ = nullptr;
    QPlainTextEdit* mmoEditcell_ = nullptr;

    // Pixel widths the grid was given by the last rebuild, per column.
    std::vector<int> loadedWidths_;
    // True while the editor sets its own fields.
    bool loading_ = false;
    bool rowHeightEdited_ = false;
    // The position of the cell open in the memo and whether its text changed.
    int editCol_ = -1;
    int editRow_ = -1;
    bool memoChanged_ = false;
};

namespace app {

// Edits a copy of the table in the editor, run through the runner (empty:
// RunModal); on OK the table takes the edit and the answer is true.
bool EditTitleBlockTable(QWidget* parent, TKvTilanGrid& table, const TModalRunner& runner = {});

}  // namespace app
