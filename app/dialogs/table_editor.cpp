/*
 * Edits a title block table in a modal dialog that works on its own copy, which replaces the
 * caller's table only on OK. The view keeps sections, scrolling and selection, while the form
 * paints the positions itself and lays a memo over the cell being edited. Widths are held in two
 * forms, millimetres in the table and pixels in the header sections, and loadedWidths_ tells which
 * sections the user has dragged. Commands that change rows, columns or heights therefore run in a
 * fixed order: commit the memo, save dragged widths, change the table, reload the view. The
 * loading_ flag keeps values set by the program from counting as the user's edits.
 */
#include "app/dialogs/table_editor.h"

#include <QAbstractTableModel>
#include <QCheckBox>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPaintEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QTextCursor>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <climits>
#include <cmath>

#include "app/dialogs/dialog_parts.h"
#include "app/dialogs/font_dialog.h"
#include "app/dialogs/up_down.h"
#include "platform/canvas.h"
#include "platform/colour.h"
#include "support/canvas_text.h"
#include "support/number_text.h"

namespace {

// Red and blue are equal in both colours, so they come out the same whichever end of the number
// holds red.
constexpr platform::TColor kSelectedFill = 0xC0DCC0;
constexpr platform::TColor kGridLine = 0xC0C0C0;
// Widest section the grid is given (and its header allows); far beyond any
// sheet.
constexpr int kMaxSectionPixels = 1 << 19;
// Pixels in millimetres and back lose a hair to rounding (145 px come back
// as 144.99999...); within this much below a whole pixel they count as it.
constexpr double kPixelSlack = 1e-6;

// The limits are written out in the text, while the check itself uses kMinRowHeight and
// kMaxRowHeight; change them together.
QString RowHeightRangeMessage()
{
    return QStringLiteral("行高应为1到30之间的整数!");
}

// A line of nothing but blanks (or nothing) is not kept as cell text.
bool IsBlankLine(const QString& line)
{
    // True for an empty line too. Spaces, tabs and control characters count as blank; a full-width
    // space (U+3000) is above 0x20 and counts as text.
    return std::all_of(line.begin(), line.end(), [](QChar ch) { return ch.unicode() <= 0x20; });
}

QFont WidgetFont(const platform::FontValue& font)
{
    return platform::ToQFont(font.ToCanvasFont());
}

// A header strip: button face and a grid line along its far edges, no
// labels.
class THeaderStrip : public QHeaderView {
public:
    explicit THeaderStrip(Qt::Orientation orientation, QWidget* parent) : QHeaderView(orientation, parent)
    {
        // A click on a strip must not select a whole row or column. Dragging a column edge is
        // governed by the resize mode and still works.
        setSectionsClickable(false);
        setHighlightSections(false);
        // A size of 0 pixels still has its grid line, which makes a section of 1.
        setMinimumSectionSize(1);
        // The extra pixel is the grid line. Without it the widest column would be cut by one pixel
        // on loading, and SaveColumnWidths would take that for a drag by the user.
        setMaximumSectionSize(kMaxSectionPixels + 1);
    }

protected:
    // Does not call the base class, which would draw the section number. The right and bottom
    // lines fall on the last pixel of the section, in line with the grid lines PaintGrid draws.
    void paintSection(QPainter* painter, const QRect& rect, int) const override
    {
        painter->fillRect(rect, palette().button());
        painter->setPen(platform::ToQColor(kGridLine));
        painter->drawLine(rect.topRight(), rect.bottomRight());
        painter->drawLine(rect.bottomLeft(), rect.bottomRight());
    }
};

}  // namespace

// The table as the view's model: positions only, every one painted by the
// editor.
class TfmEditTilanGrid::TGridModel : public QAbstractTableModel {
public:
    // Keeps a pointer to the form's table, so the counts follow an edit at once, but the view
    // learns of it only through Reset.
    TGridModel(const TKvTilanGrid* grid, QObject* parent) : QAbstractTableModel(parent), grid_(grid) {}

    // The table is flat: a valid parent has no children, as Qt expects of a table model.
    int rowCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : grid_->RowCount(); }
    int columnCount(const QModelIndex& parent) const override
    {
        return parent.isValid() ? 0 : grid_->ColCount();
    }
    QVariant data(const QModelIndex&, int) const override { return {}; }
    Qt::ItemFlags flags(const QModelIndex& index) const override
    {
        return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
    }
    // Call after the table's rows or columns have changed. It also clears the view's current index
    // and selection, so callers that need them must read them first.
    void Reset()
    {
        beginResetModel();
        endResetModel();
    }

private:
    const TKvTilanGrid* grid_;
};

// The grid: the editor paints its viewport and hears its mouse releases.
class TfmEditTilanGrid::TGridView : public QTableView {
public:
    TGridView(TfmEditTilanGrid* form, QWidget* parent) : QTableView(parent), form_(form) {}

protected:
    void paintEvent(QPaintEvent* event) override
    {
        // The image is as large as the viewport but only positions meeting the event's rectangle
        // are painted into it. Qt clips the widget painter to the region being updated, so the
        // blank rest of the image does not overwrite what is already on screen.
        const QSize size = viewport()->size();
        if (size.isEmpty())
            return;
        QImage image;
        {
            platform::ImageCanvas canvas(size.width(), size.height(), platform::kWhite,
                                         support::kScreenPixelsPerInch);
            form_->PaintGrid(canvas, event->rect());
            // A deep copy, because the canvas ends with this block and the image is drawn after
            // it.
            image = canvas.Image().copy();
        }
        QPainter painter(viewport());
        painter.drawImage(0, 0, image);
    }

    void mouseReleaseEvent(QMouseEvent* event) override
    {
        // The base class goes first, so the selection is settled when the form decides whether to
        // open the editor.
        QTableView::mouseReleaseEvent(event);
        form_->sgTilanMouseUp();
    }

private:
    TfmEditTilanGrid* form_;
};

// The signals are connected before InitFromGrid fills the fields, which is why that call comes
// last and runs under loading_.
TfmEditTilanGrid::TfmEditTilanGrid(const TKvTilanGrid& model, QWidget* parent) : QDialog(parent), grid_(model)
{
    setObjectName(QStringLiteral("fmEditTilanGrid"));
    setWindowTitle(QStringLiteral("表格编辑"));
    setFont(WidgetFont(platform::FontValue()));
    resize(517, 303);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    auto* upper = new QHBoxLayout;
    upper->setContentsMargins(0, 0, 0, 0);
    upper->setSpacing(0);
    outer->addLayout(upper, 1);

    pnlCenter_ = new QWidget(this);
    pnlCenter_->setObjectName(QStringLiteral("pnlCenter"));
    upper->addWidget(pnlCenter_, 1);
    pnlRight_ = new QWidget(this);
    pnlRight_->setObjectName(QStringLiteral("pnlRight"));
    pnlRight_->setFixedWidth(89);
    upper->addWidget(pnlRight_);
    pnlBot_ = new QWidget(this);
    pnlBot_->setObjectName(QStringLiteral("pnlBot"));
    pnlBot_->setFixedHeight(41);
    outer->addWidget(pnlBot_);

    chkShowTilan_ = new QCheckBox(QStringLiteral("显示该题栏"), pnlBot_);
    chkShowTilan_->setObjectName(QStringLiteral("chkShowTilan"));
    chkShowTilan_->setGeometry(8, 12, 100, 17);
    lbl1_ = app::AddLabel(pnlBot_, QStringLiteral("lbl1"), QStringLiteral("行高："), QRect(116, 13, 40, 17));
    edtRowHeight_ = app::AddEdit(pnlBot_, QStringLiteral("edtRowHeight"), QRect(156, 10, 40, 21));
    edtRowHeight_->setText(QStringLiteral("0"));
    lbl1_->setBuddy(edtRowHeight_);
    udHeight_ = new TUpDown(pnlBot_);
    udHeight_->setObjectName(QStringLiteral("udHeight"));
    udHeight_->setGeometry(196, 10, 16, 21);
    udHeight_->SetRange(kMinRowHeight, kMaxRowHeight);
    udHeight_->Associate(edtRowHeight_);
    btnFont_ = app::AddButton(pnlBot_, QStringLiteral("btnFont"), QStringLiteral("字体"), QRect(228, 8, 75, 25));
    btnOk_ = app::AddButton(pnlBot_, QStringLiteral("btnOk"), QStringLiteral("确定"), QRect(340, 8, 75, 25));
    btnOk_->setDefault(true);
    btnCancel_ = app::AddButton(pnlBot_, QStringLiteral("btnCancel"), QStringLiteral("取消"), QRect(426, 8, 75, 25));

    // Holds references to the button members, so the loop below fills the members themselves.
    struct Command {
        QPushButton*& button;
        const char* name;
        const char16_t* caption;
    };
    const Command commands[] = {
        {btnAddRow_, "btnAddRow", u"增加行"}, {btnAddCol_, "btnAddCol", u"增加列"},
        {btnDelRow_, "btnDelRow", u"删除行"}, {btnDelCol_, "btnDelCol", u"删除列"},
        {btnHebing_, "btnHebing", u"合并单元格"}, {btnChaifen_, "btnChaifen", u"拆分单元格"},
    };
    // The tops run 8, 44, 80 and so on to 188: buttons 25 high with gaps of 11.
    int top = 8;
    for (const Command& command : commands) {
        command.button = app::AddButton(pnlRight_, QLatin1String(command.name), QString::fromUtf16(command.caption),
                                        QRect(7, top, 75, 25));
        top += 36;
    }

    auto* centre = new QVBoxLayout(pnlCenter_);
    centre->setContentsMargins(0, 0, 0, 0);
    model_ = new TGridModel(&grid_, this);
    sgTilan_ = new TGridView(this, pnlCenter_);
    sgTilan_->setObjectName(QStringLiteral("sgTilan"));
    centre->addWidget(sgTilan_);
    auto* columnsStrip = new THeaderStrip(Qt::Horizontal, sgTilan_);
    columnsStrip->setSectionResizeMode(QHeaderView::Interactive);
    sgTilan_->setHorizontalHeader(columnsStrip);
    auto* rowsStrip = new THeaderStrip(Qt::Vertical, sgTilan_);
    // Row heights cannot be dragged; they change through the height field, which sets all rows
    // alike.
    rowsStrip->setSectionResizeMode(QHeaderView::Fixed);
    sgTilan_->setVerticalHeader(rowsStrip);
    // The strips are 10 pixels plus their grid line.
    columnsStrip->setFixedHeight(kHeaderStrip + 1);
    rowsStrip->setFixedWidth(kHeaderStrip + 1);
    sgTilan_->setModel(model_);
    // The selection is one rectangular block, so the bounds SelectionRange returns are exactly the
    // selected positions. Merging relies on this.
    sgTilan_->setSelectionMode(QAbstractItemView::ContiguousSelection);
    sgTilan_->setSelectionBehavior(QAbstractItemView::SelectItems);
    // The view's own editors stay off; a cell is edited in the memo, opened on mouse release.
    sgTilan_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    sgTilan_->setShowGrid(false);
    sgTilan_->setTabKeyNavigation(true);
    sgTilan_->setCornerButtonEnabled(false);
    sgTilan_->setFont(WidgetFont(platform::FontValue()));
    QPalette white = sgTilan_->palette();
    white.setColor(QPalette::Base, Qt::white);
    sgTilan_->setPalette(white);

    // A child of the centre panel but not in its layout: PlaceCellEditor positions it over the
    // grid, and it may grow taller than its cell.
    mmoEditcell_ = new QPlainTextEdit(pnlCenter_);
    mmoEditcell_->setObjectName(QStringLiteral("mmoEditcell"));
    mmoEditcell_->setLineWrapMode(QPlainTextEdit::NoWrap);
    mmoEditcell_->setFrameShape(QFrame::NoFrame);
    // Tab leaves the memo, and so commits it, instead of entering a tab character.
    mmoEditcell_->setTabChangesFocus(true);
    mmoEditcell_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    mmoEditcell_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    mmoEditcell_->document()->setDocumentMargin(1);
    platform::FontValue memoFont;
    memoFont.SetHeight(-14);
    mmoEditcell_->setFont(WidgetFont(memoFont));
    mmoEditcell_->hide();
    // The filter is how the form learns that the memo has lost the focus, which commits the text.
    mmoEditcell_->installEventFilter(this);

    connect(btnAddRow_, &QPushButton::clicked, this, &TfmEditTilanGrid::btnAddRowClick);
    connect(btnAddCol_, &QPushButton::clicked, this, &TfmEditTilanGrid::btnAddColClick);
    connect(btnDelRow_, &QPushButton::clicked, this, &TfmEditTilanGrid::btnDelRowClick);
    connect(btnDelCol_, &QPushButton::clicked, this, &TfmEditTilanGrid::btnDelColClick);
    connect(btnHebing_, &QPushButton::clicked, this, &TfmEditTilanGrid::btnHebingClick);
    connect(btnChaifen_, &QPushButton::clicked, this, &TfmEditTilanGrid::btnChaifenClick);
    connect(btnFont_, &QPushButton::clicked, this, &TfmEditTilanGrid::btnFontClick);
    connect(btnOk_, &QPushButton::clicked, this, &TfmEditTilanGrid::btnOkClick);
    connect(btnCancel_, &QPushButton::clicked, this, &TfmEditTilanGrid::btnCancelClick);
    connect(edtRowHeight_, &QLineEdit::textChanged, this, &TfmEditTilanGrid::edtRowHeightChange);
    // The arrows step the height; the grid then takes the focus. Typing
    // keeps it in the field, so heights of two digits can be typed.
    for (QToolButton* arrow : {udHeight_->UpButton(), udHeight_->DownButton()})
        connect(arrow, &QToolButton::clicked, this, [this] { sgTilan_->setFocus(); });
    connect(mmoEditcell_, &QPlainTextEdit::textChanged, this, &TfmEditTilanGrid::mmoEditcellChange);

    InitFromGrid();
}

TfmEditTilanGrid::~TfmEditTilanGrid()
{
    // The memo is deleted by the base class, after this body has run and the form's own members
    // are gone. Without the filter a late loss of focus no longer asks the form to commit.
    mmoEditcell_->removeEventFilter(this);
}

int TfmEditTilanGrid::MmToGridPixels(double mm)
{
    // The slack is added before the cut to a whole number: 144.9999999 becomes 145.0000009 and
    // gives 145, where a plain cast would give 144 and the column would shrink on reloading.
    const double px = support::MmToScreenPixels(mm) + kPixelSlack;
    // Written as a negation so that NaN gives 0 as well as zero and negative sizes.
    if (!(px > 0))
        return 0;
    // Limited before the cast, since converting a double too large for int is undefined.
    return int(std::min(px, double(kMaxSectionPixels)));
}

double TfmEditTilanGrid::GridPixelsToMm(int px)
{
    return support::ScreenPixelsToMm(px);
}

void TfmEditTilanGrid::showEvent(QShowEvent* event)
{
    app::CentreOnScreen(this);
    QDialog::showEvent(event);
}

bool TfmEditTilanGrid::eventFilter(QObject* watched, QEvent* event)
{
    // Only watches: the event still goes on to the memo, as the base class's result is returned.
    if (watched == mmoEditcell_ && event->type() == QEvent::FocusOut) {
        // The memo's own menu and a switch to another window do not leave it.
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason)
            mmoEditcellExit();
    }
    return QDialog::eventFilter(watched, event);
}

// ---------------------------------------------------------------------------
// Between the table and the grid

void TfmEditTilanGrid::InitFromGrid()
{
    // Setting the height field fires edtRowHeightChange. Without the flag, merely opening the
    // dialog would mark the height as edited and give all rows the first row's height.
    loading_ = true;
    LoadGridView();
    if (!grid_.cells.empty())
        sgTilan_->setFont(WidgetFont(grid_.cells.front().font.font));
    const double first = grid_.FirstRowHeight();
    // The field shows whole millimetres of the first row only, so 7.6 appears as 7. The table
    // keeps 7.6 unless the user edits the field.
    udHeight_->SetPosition(int(std::clamp(first, 0.0, double(kMaxRowHeight))));
    chkShowTilan_->setChecked(grid_.visible);
    loading_ = false;
}

// Rebuilds the view from the table and puts the current position back, moved inside the table if
// it no longer exists. Section sizes are overwritten, so SaveColumnWidths must run before it or
// widths dragged since the last load are lost.
void TfmEditTilanGrid::LoadGridView()
{
    // Read before the reset, which makes the current index invalid.
    const QModelIndex current = sgTilan_->currentIndex();
    const int col = current.isValid() ? current.column() : 0;
    const int row = current.isValid() ? current.row() : 0;
    model_->Reset();
    loadedWidths_.assign(std::size_t(grid_.ColCount()), 0);
    for (int c = 0; c < grid_.ColCount(); ++c)
        loadedWidths_[std::size_t(c)] = MmToGridPixels(grid_.ColWidth(c));
    std::vector<int> heights(std::size_t(grid_.RowCount()), 0);
    for (int r = 0; r < grid_.RowCount(); ++r)
        heights[std::size_t(r)] = MmToGridPixels(grid_.RowHeight(r));
    // Sections are the pixels and their grid line. The first size becomes
    // the default, so a table of equal sizes is sized in one step.
    auto size = [](QHeaderView* header, const std::vector<int>& pixels) {
        if (pixels.empty())
            return;
        header->setDefaultSectionSize(pixels.front() + 1);
        for (std::size_t i = 0; i < pixels.size(); ++i)
            if (header->sectionSize(int(i)) != pixels[i] + 1)
                header->resizeSection(int(i), pixels[i] + 1);
    };
    size(sgTilan_->horizontalHeader(), loadedWidths_);
    size(sgTilan_->verticalHeader(), heights);
    SetCurrent(col, row);
    sgTilan_->viewport()->update();
}

// Writes back only columns whose pixel width differs from the one loaded. Untouched columns keep
// their exact millimetres instead of being rounded to whole pixels. For example, a column loaded
// at 145 has a section of 146; dragged to 161 it is saved as 160 pixels in millimetres. Run it
// before rows or columns change, while sections and table still match by index.
void TfmEditTilanGrid::SaveColumnWidths()
{
    std::vector<double> widths = grid_.colWidths;
    bool changed = false;
    for (int c = 0; c < grid_.ColCount() && c < int(loadedWidths_.size()); ++c) {
        const int px = std::max(sgTilan_->horizontalHeader()->sectionSize(c) - 1, 0);
        if (px == loadedWidths_[std::size_t(c)])
            continue;
        widths[std::size_t(c)] = GridPixelsToMm(px);
        // The new width becomes the reference, so a second call without another drag changes
        // nothing.
        loadedWidths_[std::size_t(c)] = px;
        changed = true;
    }
    if (changed)
        grid_.SetColWidths(widths);
}

void TfmEditTilanGrid::SaveGridView()
{
    SaveColumnWidths();
    int height = 0;
    // Rows may have different heights, and these survive as long as the field is not edited. Once
    // it is, a valid value goes to all rows.
    if (rowHeightEdited_ && RowHeightValue(height))
        grid_.SetRowHeights(std::vector<double>(std::size_t(grid_.RowCount()), double(height)));
}

void TfmEditTilanGrid::ApplyToGrid()
{
    SaveGridView();
    grid_.visible = chkShowTilan_->isChecked();
}

// Leaves value untouched when the text is not a whole number or is out of range, so callers must
// look at the result first.
bool TfmEditTilanGrid::RowHeightValue(int& value) const
{
    bool ok = false;
    const int typed = support::TextToInt(edtRowHeight_->text(), &ok);
    if (!ok || typed < kMinRowHeight || typed > kMaxRowHeight)
        return false;
    value = typed;
    return true;
}

double TfmEditTilanGrid::NewRowHeight() const
{
    int value = 0;
    if (RowHeightValue(value))
        return value;
    // The last height the arrows or the table gave the field.
    return udHeight_->Position();
}

// Gives the bounds of the selection, or the current position when nothing is selected, or -1 in
// all four when there is no current position either. Callers must allow for the -1.
void TfmEditTilanGrid::SelectionRange(int& c1, int& r1, int& c2, int& r2) const
{
    c1 = r1 = c2 = r2 = -1;
    const QItemSelection selection = sgTilan_->selectionModel()->selection();
    if (selection.isEmpty()) {
        const QModelIndex current = sgTilan_->currentIndex();
        if (current.isValid()) {
            c1 = c2 = current.column();
            r1 = r2 = current.row();
        }
        return;
    }
    c1 = r1 = INT_MAX;
    c2 = r2 = -1;
    for (const QItemSelectionRange& range : selection) {
        c1 = std::min(c1, range.left());
        r1 = std::min(r1, range.top());
        c2 = std::max(c2, range.right());
        r2 = std::max(r2, range.bottom());
    }
}

void TfmEditTilanGrid::SetCurrent(int col, int row)
{
    // An empty table has no position to go to, and std::clamp must not be given an upper bound of
    // -1 below its lower bound of 0.
    if (grid_.ColCount() == 0 || grid_.RowCount() == 0)
        return;
    // After the last of five rows is deleted, the remembered row 4 becomes 3.
    col = std::clamp(col, 0, grid_.ColCount() - 1);
    row = std::clamp(row, 0, grid_.RowCount() - 1);
    sgTilan_->setCurrentIndex(model_->index(row, col));
}

// ---------------------------------------------------------------------------
// Painting

QRect TfmEditTilanGrid::PositionRect(int col, int row) const
{
    // Leaves out the section's last pixel, which is the grid line: a section of 146 gives a
    // rectangle 145 wide. The left or top is negative when the position is partly scrolled out.
    return QRect(sgTilan_->columnViewportPosition(col), sgTilan_->rowViewportPosition(row),
                 std::max(sgTilan_->columnWidth(col) - 1, 0), std::max(sgTilan_->rowHeight(row) - 1, 0));
}

// Gives the visible part of a cell in viewport pixels, including the grid lines between its
// positions. With columns of 50 pixels at 0, 51 and 102, a cell across the three has its right
// edge at 102 + 50 = 152. The span is cut to the visible range, so a huge merged cell costs no
// more than what is on screen.
QRect TfmEditTilanGrid::MergedCellRect(const TKvTilanCell& cell) const
{
    int lastCol = 0;
    int lastRow = 0;
    cell.GetEnd(lastCol, lastRow);
    int firstVisibleCol = 0, firstVisibleRow = 0, lastVisibleCol = 0, lastVisibleRow = 0;
    VisibleRange(firstVisibleCol, firstVisibleRow, lastVisibleCol, lastVisibleRow);
    lastCol = std::min({lastCol, grid_.ColCount() - 1, lastVisibleCol});
    lastRow = std::min({lastRow, grid_.RowCount() - 1, lastVisibleRow});
    // A cell that begins left of or above the view is measured from the first visible column or
    // row.
    const int startCol = std::max(cell.col, firstVisibleCol);
    const int startRow = std::max(cell.row, firstVisibleRow);
    const QRect start = PositionRect(startCol, startRow);
    const QSize view = sgTilan_->viewport()->size();
    // Exclusive edges; columns and rows out of view add nothing.
    int right = start.left() + start.width();
    for (int c = startCol + 1; c <= lastCol; ++c) {
        const QRect r = PositionRect(c, startRow);
        if (r.left() < view.width())
            right = std::max(right, r.left() + r.width());
    }
    int bottom = start.top() + start.height();
    for (int r = startRow + 1; r <= lastRow; ++r) {
        const QRect p = PositionRect(startCol, r);
        if (p.top() < view.height())
            bottom = std::max(bottom, p.top() + p.height());
    }
    return QRect(start.left(), start.top(), right - start.left(), bottom - start.top());
}

void TfmEditTilanGrid::VisibleRange(int& firstCol, int& firstRow, int& lastCol, int& lastRow) const
{
    const QSize view = sgTilan_->viewport()->size();
    firstCol = std::max(sgTilan_->columnAt(0), 0);
    firstRow = std::max(sgTilan_->rowAt(0), 0);
    // columnAt and rowAt return -1 beyond the last section, that is when the table ends inside the
    // view; the last column or row is then the limit.
    lastCol = sgTilan_->columnAt(view.width() - 1);
    lastRow = sgTilan_->rowAt(view.height() - 1);
    if (lastCol < 0)
        lastCol = grid_.ColCount() - 1;
    if (lastRow < 0)
        lastRow = grid_.RowCount() - 1;
}

void TfmEditTilanGrid::PaintGrid(platform::Canvas& canvas, const QRect& area)
{
    const QSize view = sgTilan_->viewport()->size();
    const int cols = grid_.ColCount();
    const int rows = grid_.RowCount();
    if (cols == 0 || rows == 0 || view.isEmpty())
        return;
    // Only the positions in view are looked at, however large the table.
    int firstCol = 0, firstRow = 0, lastCol = 0, lastRow = 0;
    VisibleRange(firstCol, firstRow, lastCol, lastRow);
    // Grid lines stop at these edges, so the space beyond a small table stays white.
    const int tableRight = sgTilan_->columnViewportPosition(cols - 1) + sgTilan_->columnWidth(cols - 1);
    const int tableBottom = sgTilan_->rowViewportPosition(rows - 1) + sgTilan_->rowHeight(rows - 1);

    // Grid lines first; the cells paint over those inside merged cells.
    const platform::Brush line{kGridLine, platform::BrushStyle::Solid, {}};
    for (int c = firstCol; c <= lastCol; ++c)
        canvas.FillRect(QRect(sgTilan_->columnViewportPosition(c) + sgTilan_->columnWidth(c) - 1, 0, 1,
                              std::min(tableBottom, view.height())),
                        line);
    for (int r = firstRow; r <= lastRow; ++r)
        canvas.FillRect(QRect(0, sgTilan_->rowViewportPosition(r) + sgTilan_->rowHeight(r) - 1,
                              std::min(tableRight, view.width()), 1),
                        line);

    const QItemSelectionModel* selection = sgTilan_->selectionModel();
    for (int r = firstRow; r <= lastRow; ++r) {
        for (int c = firstCol; c <= lastCol; ++c) {
            // The test below adds one pixel to the right and bottom because a position inside a
            // merged cell also paints its grid line. An update that touches just that line must
            // repaint the position, or the line drawn above would show through the cell.
            const QRect rect = PositionRect(c, r);
            if (!rect.adjusted(0, 0, 1, 1).intersects(area))
                continue;
            PaintPosition(canvas, c, r, rect, selection->isSelected(model_->index(r, c)));
        }
    }

    // The memo follows scrolling and column sizing.
    if (editCol_ >= 0) {
        const QModelIndex current = sgTilan_->currentIndex();
        if (current.isValid())
            if (const TKvTilanCell* cell = grid_.CellAt(current.column(), current.row()))
                PlaceCellEditor(*cell);
    }
}

void TfmEditTilanGrid::PaintPosition(platform::Canvas& canvas, int col, int row, const QRect& rect, bool selected)
{
    // Where no cell covers the position, it keeps the white ground and its grid lines.
    const TKvTilanCell* cell = grid_.CellAt(col, row);
    if (!cell)
        return;
    int lastCol = 0;
    int lastRow = 0;
    cell->GetEnd(lastCol, lastRow);
    // Inside a merged cell the position covers the grid line to its right
    // and below, so the cell shows as one box.
    QRect fill = rect;
    if (col < lastCol)
        fill.setWidth(fill.width() + 1);
    if (row < lastRow)
        fill.setHeight(fill.height() + 1);
    canvas.FillRect(fill, platform::Brush{selected ? kSelectedFill : platform::kWhite, platform::BrushStyle::Solid, {}});
    // Each position draws its own part of the whole text, so the text is
    // complete whichever positions are repainted and never drawn twice.
    canvas.SetClipRect(fill);
    PaintCellText(canvas, *cell);
    canvas.ClearClip();
}

void TfmEditTilanGrid::PaintCellText(platform::Canvas& canvas, const TKvTilanCell& cell)
{
    // Lays out the whole text over the merged rectangle each time, whichever position asks; the
    // clip set by PaintPosition keeps only that position's share.
    canvas.SetFont(cell.font.font.ToCanvasFont());
    support::DrawTextLines(&canvas, cell.lines, MergedCellRect(cell), 1, 0, 0, true, true);
}

// ---------------------------------------------------------------------------
// The in-place editor

void TfmEditTilanGrid::sgTilanMouseUp()
{
    int c1 = 0, r1 = 0, c2 = 0, r2 = 0;
    SelectionRange(c1, r1, c2, r2);
    // A selection of several positions is meant for a command such as merging, so the editor does
    // not open.
    if (c1 != c2 || r1 != r2)
        return;
    const QModelIndex current = sgTilan_->currentIndex();
    if (!current.isValid())
        return;
    const TKvTilanCell* cell = grid_.CellAt(current.column(), current.row());
    if (!cell)
        return;
    // A merged cell opens from its first column and row.
    if (cell->col < sgTilan_->columnAt(0) || cell->row < sgTilan_->rowAt(0))
        sgTilan_->scrollTo(model_->index(cell->row, cell->col), QAbstractItemView::EnsureVisible);
    // Set before ShowCellEditor, because FitCellEditor finds the cell's font through these two. A
    // column of -1 means that no cell is being edited.
    editCol_ = current.column();
    editRow_ = current.row();
    ShowCellEditor(*cell);
}

void TfmEditTilanGrid::ShowCellEditor(const TKvTilanCell& cell)
{
    // setPlainText fires textChanged; the flag keeps loading the text from counting as typing.
    loading_ = true;
    mmoEditcell_->setFont(WidgetFont(cell.font.font));
    QPalette palette = mmoEditcell_->palette();
    palette.setColor(QPalette::Text, platform::ToQColor(cell.font.font.color));
    mmoEditcell_->setPalette(palette);
    mmoEditcell_->setPlainText(cell.lines.join(u'\n'));
    loading_ = false;
    // Lets CommitCellEditor leave the cell's lines alone until something is typed.
    memoChanged_ = false;
    PlaceCellEditor(cell);
    mmoEditcell_->moveCursor(QTextCursor::Start);
    mmoEditcell_->show();
    mmoEditcell_->raise();
    mmoEditcell_->setFocus(Qt::OtherFocusReason);
}

void TfmEditTilanGrid::PlaceCellEditor(const TKvTilanCell& cell)
{
    const QRect rect = MergedCellRect(cell);
    // The rectangle is in viewport coordinates but the memo belongs to the centre panel, so the
    // header strips have to be added.
    const QPoint at = sgTilan_->viewport()->mapTo(pnlCenter_, rect.topLeft());
    // Starts again from the cell's own size, after which the memo grows if its text needs more.
    // This is also where a memo shrinks after lines are removed.
    mmoEditcell_->setGeometry(at.x(), at.y(), rect.width(), rect.height());
    FitCellEditor();
}

// Makes the memo tall enough for its text, since its scroll bars are off; it never makes it lower.
// Three lines measuring 16 each need 2 + 3 * (16 + 1) = 53 pixels. An empty memo still counts as
// one line.
void TfmEditTilanGrid::FitCellEditor()
{
    platform::FontValue font;
    if (const TKvTilanCell* cell = grid_.CellAt(editCol_, editRow_))
        font = cell->font.font;
    double needed = 2;
    for (const QString& line : mmoEditcell_->toPlainText().split(u'\n'))
        needed += support::MeasureTextHeight(line, font) + 1;
    const int height = int(std::min(needed, double(kMaxSectionPixels)));
    if (height > mmoEditcell_->height())
        mmoEditcell_->resize(mmoEditcell_->width(), height);
}

void TfmEditTilanGrid::mmoEditcellChange()
{
    if (loading_)
        return;
    memoChanged_ = true;
    FitCellEditor();
}

void TfmEditTilanGrid::mmoEditcellExit()
{
    CommitCellEditor();
}

// Ends the editing and may be called at any time, as it does nothing when no cell is open. The
// commands call it themselves, before they change the table, because editCol_ and editRow_ could
// name another cell afterwards.
void TfmEditTilanGrid::CommitCellEditor()
{
    if (editCol_ < 0)
        return;
    // Opening a cell and leaving it without typing keeps its lines as they
    // were (an empty line stays).
    if (memoChanged_) {
        if (TKvTilanCell* cell = grid_.CellAt(editCol_, editRow_)) {
            // Blank lines are dropped wherever they stand: "A", "", "B" is kept as "A", "B". If
            // only blanks are left, the cell gets an empty list.
            QStringList kept;
            for (const QString& line : mmoEditcell_->toPlainText().split(u'\n'))
                if (!IsBlankLine(line))
                    kept.append(line);
            cell->SetLines(kept);
        }
    }
    // Cleared before the memo is hidden: hiding it takes the focus away, which calls this method
    // again through the event filter, and that call must return at its first test.
    editCol_ = editRow_ = -1;
    memoChanged_ = false;
    mmoEditcell_->hide();
    sgTilan_->viewport()->update();
}

// ---------------------------------------------------------------------------
// Commands

void TfmEditTilanGrid::btnAddRowClick()
{
    CommitCellEditor();
    SaveColumnWidths();
    grid_.AddRow(NewRowHeight());
    // The column is read before LoadGridView resets the model. The new row is then selected as the
    // last one, in the same column.
    const int col = sgTilan_->currentIndex().isValid() ? sgTilan_->currentIndex().column() : 0;
    LoadGridView();
    SetCurrent(col, grid_.RowCount() - 1);
    sgTilan_->setFocus();
}

void TfmEditTilanGrid::btnAddColClick()
{
    CommitCellEditor();
    // Dragged widths must reach the table before the new column does, as reloading sets all
    // sections from the table.
    SaveColumnWidths();
    grid_.AddCol(kNewColumnWidth);
    const int row = sgTilan_->currentIndex().isValid() ? sgTilan_->currentIndex().row() : 0;
    LoadGridView();
    SetCurrent(grid_.ColCount() - 1, row);
    sgTilan_->setFocus();
}

void TfmEditTilanGrid::btnDelRowClick()
{
    CommitCellEditor();
    SaveColumnWidths();
    const QModelIndex current = sgTilan_->currentIndex();
    // Deletes the row of the current position, not all selected rows, and passes -1 when there is
    // none. LoadGridView then moves the current position back inside the table.
    grid_.DelRow(current.isValid() ? current.row() : -1);
    LoadGridView();
}

void TfmEditTilanGrid::btnDelColClick()
{
    CommitCellEditor();
    SaveColumnWidths();
    const QModelIndex current = sgTilan_->currentIndex();
    // As with rows, only the current position's column goes, whatever the extent of the selection.
    grid_.DelCol(current.isValid() ? current.column() : -1);
    LoadGridView();
}

namespace {

// Splits the merged cells that meet the range; the first piece of each (at
// its top-left) keeps its lines and font.
void SplitKeepingText(TKvTilanGrid& grid, int c1, int r1, int c2, int r2)
{
    // The pointer serves only to recognise a cell already met. Text, font and place are copied
    // because the split changes the list of cells, so the pointer must not be followed afterwards.
    struct Kept {
        const TKvTilanCell* cell;
        int col, row;
        QStringList lines;
        support::TKvFont font;
    };
    std::vector<Kept> kept;
    // The range is cut to the table, so bounds of -1 from an empty selection collect nothing.
    const int lastCol = std::min(c2, grid.ColCount() - 1);
    const int lastRow = std::min(r2, grid.RowCount() - 1);
    for (int c = std::max(c1, 0); c <= lastCol; ++c)
        for (int r = std::max(r1, 0); r <= lastRow; ++r) {
            const TKvTilanCell* cell = grid.CellAt(c, r);
            if (!cell || (cell->colSpan <= 1 && cell->rowSpan <= 1))
                continue;
            // A merged cell is met once for each of its positions in the range: a 2 by 2 cell
            // wholly inside is found four times and kept once.
            if (std::none_of(kept.begin(), kept.end(), [cell](const Kept& k) { return k.cell == cell; }))
                kept.push_back({cell, cell->col, cell->row, cell->lines, cell->font});
        }
    grid.SplitRange(c1, r1, c2, r2);
    for (const Kept& k : kept) {
        // The pieces were appended last: the latest one at the top-left.
        auto piece = std::find_if(grid.cells.rbegin(), grid.cells.rend(), [&k](const TKvTilanCell& cell) {
            return cell.col == k.col && cell.row == k.row && cell.colSpan == 1 && cell.rowSpan == 1;
        });
        if (piece != grid.cells.rend()) {
            piece->lines = k.lines;
            piece->font = k.font;
        }
    }
}

}  // namespace

void TfmEditTilanGrid::btnHebingClick()
{
    CommitCellEditor();
    int c1 = 0, r1 = 0, c2 = 0, r2 = 0;
    SelectionRange(c1, r1, c2, r2);
    // One position is already one cell: nothing to merge, nothing lost.
    if (c1 < 0 || r1 < 0 || (c1 == c2 && r1 == r2))
        return;
    // Merged cells that reach into the range are split first. If one covers columns 0 and 1 and
    // the selection is columns 1 and 2, its text stays with the piece at column 0, outside the new
    // cell.
    SplitKeepingText(grid_, c1, r1, c2, r2);
    // The merged cell takes the text and font of the cell at its top-left.
    const TKvTilanCell* first = grid_.CellAt(c1, r1);
    const bool keep = first && first->col == c1 && first->row == r1;
    // Copied before the merge, which may change the list of cells that first points into.
    const QStringList lines = keep ? first->lines : QStringList();
    const support::TKvFont font = keep ? first->font : TKvTilanCell::DefaultFont();
    grid_.MergeRange(c1, r1, c2, r2);
    if (keep && !grid_.cells.empty()) {
        TKvTilanCell& merged = grid_.cells.back();
        // Makes sure the last cell in the list really is the merged one before its text and font
        // are replaced.
        if (merged.col == c1 && merged.row == r1 && (merged.colSpan > 1 || merged.rowSpan > 1)) {
            merged.lines = lines;
            merged.font = font;
        }
    }
    sgTilan_->viewport()->update();
}

void TfmEditTilanGrid::btnChaifenClick()
{
    CommitCellEditor();
    int c1 = 0, r1 = 0, c2 = 0, r2 = 0;
    SelectionRange(c1, r1, c2, r2);
    // With one position selected this splits the whole merged cell around it. The text stays in
    // the top-left piece.
    SplitKeepingText(grid_, c1, r1, c2, r2);
    sgTilan_->viewport()->update();
}

void TfmEditTilanGrid::btnFontClick()
{
    CommitCellEditor();
    // Starts from the table's font, or the default when the table gives none.
    platform::FontValue font = grid_.GetFont() ? grid_.GetFont()->font : TKvTilanCell::DefaultFont().font;
    if (!app::ChooseFont(font, this))
        return;
    support::TKvFont chosen;
    chosen.font = font;
    // The font is set for the table without regard to the selection.
    grid_.SetFont(chosen);
    sgTilan_->viewport()->update();
}

void TfmEditTilanGrid::edtRowHeightChange()
{
    if (loading_)
        return;
    // Set even when the text is not valid, so that btnOkClick checks the field and does not let a
    // bad entry pass unnoticed.
    rowHeightEdited_ = true;
    int height = 0;
    if (!RowHeightValue(height))
        return;
    // From here each keystroke that leaves a valid height resizes all rows at once. Dragged column
    // widths are saved first because the reload would undo them.
    CommitCellEditor();
    SaveColumnWidths();
    grid_.SetRowHeights(std::vector<double>(std::size_t(grid_.RowCount()), double(height)));
    LoadGridView();
}

void TfmEditTilanGrid::btnOkClick()
{
    CommitCellEditor();
    // The field is checked only if it was edited. A table that came with a height the field would
    // refuse can so be confirmed unchanged.
    if (rowHeightEdited_) {
        bool whole = false;
        support::TextToInt(edtRowHeight_->text(), &whole);
        int height = 0;
        // Text that is no whole number and a number out of range get different messages. Either
        // way the dialog stays open and nothing has been accepted.
        if (!whole) {
            app::RefuseField(edtRowHeight_, app::IntegerRequiredMessage());
            return;
        }
        if (!RowHeightValue(height)) {
            app::RefuseField(edtRowHeight_, RowHeightRangeMessage());
            return;
        }
    }
    ApplyToGrid();
    accept();
}

void TfmEditTilanGrid::btnCancelClick()
{
    reject();
}

namespace app {

bool EditTitleBlockTable(QWidget* parent, TKvTilanGrid& table, const TModalRunner& runner)
{
    TfmEditTilanGrid form(table, parent);
    // A runner, when given, takes the place of the usual modal loop; its result is judged in the
    // same way.
    const int result = runner ? runner(form) : RunModal(form);
    if (result != QDialog::Accepted)
        return false;
    // The only place the caller's table is written. After any result but Accepted it stays as it
    // was passed in.
    table = form.Grid();
    return true;
}

}  // namespace app
