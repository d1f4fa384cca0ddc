/*
 * Lets the user choose a line style, a fill style or a custom fill pattern in one dialog with
 * three pages. The functions at the end create the dialog, call PrepareFor to select the pages and
 * the mode, run it modally and collect the result only after OK. The mode decides whether showing
 * the dialog loads the pattern library and which number SelectedStyle returns. The fill grid
 * computes its cells with the same functions for painting and for clicks, so both agree on where a
 * cell lies.
 */
#include "app/dialogs/style_chooser.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QTabWidget>
#include <QVBoxLayout>

#include "app/dialogs/dialog_parts.h"
#include "app/dialogs/modal_runner.h"
#include "app/dialogs/shape_swatch.h"
#include "app/library_panel.h"
#include "document/symbol_library.h"
#include "entity/group.h"
#include "entity/custom_brush.h"
#include "platform/canvas.h"
#include "platform/gdiplus_paint.h"

// At least one column, even for a box narrower than a cell, because FillCellRect divides by the
// result.
int FillCellColumns(int boxWidth)
{
    return std::max(1, boxWidth / kFillCellPitch);
}

// Cells run left to right, then down: with eight columns the value 10 lies in column 2 of row 1,
// both counted from 0. The side is the size drawn, the pitch the step to the next cell.
QRect FillCellRect(int value, int boxWidth)
{
    const int columns = FillCellColumns(boxWidth);
    return QRect(kFillCellPitch * (value % columns), kFillCellPitch * (value / columns), kFillCellSide,
                 kFillCellSide);
}

// Returns -1 for a point in no cell, such as one beyond the last cell.
int FillCellAt(const QPoint& point, int boxWidth)
{
    for (int value = 0; value < kFillStyleCount; ++value)
        if (FillCellRect(value, boxWidth).contains(point))
            return value;
    return -1;
}

THatchGrid::THatchGrid(QWidget* parent) : QWidget(parent) {}

// Marks a cell without emitting picked, so whoever calls this has to keep its own copy of the
// value in step.
void THatchGrid::SetSelected(int value)
{
    selected_ = value;
    update();
}

void THatchGrid::paintEvent(QPaintEvent*)
{
    platform::PainterCanvas canvas(this);
    platform::Graphics graphics(canvas);
    graphics.SetPageUnit(platform::Unit::Pixel);
    const QRgb black = 0xFF000000;
    const QRgb white = 0xFFFFFFFF;
    for (int value = 0; value < kFillStyleCount; ++value) {
        const QRectF square = FillCellRect(value, width());
        // Value 0 is a plain white square and value 1 gets no filling, only the outline. Hatches
        // start at value 2, so the hatch number is value - 2.
        if (value == 0)
            graphics.FillRectangle(platform::GdiBrush::Solid(white), square);
        const bool chosen = value == selected_;
        const platform::GdiPen pen(chosen ? 0xFFFF0000 : black, chosen ? 2.0f : 1.0f);
        const QRgb back = chosen ? 0xFF808080 : white;
        if (value >= 2)
            graphics.FillRectangle(platform::GdiBrush::Hatch(value - 2, black, back), square);
        // Drawn after the filling, so that the outline is not covered by it.
        graphics.DrawRectangle(pen, square);
    }
}

void THatchGrid::mousePressEvent(QMouseEvent* event)
{
    const int value = FillCellAt(event->position().toPoint(), width());
    // A click outside the cells keeps the present choice and emits nothing.
    if (value >= 0) {
        selected_ = value;
        emit picked(value);
    }
    update();
}

namespace {

struct Sample {
    const char* name;
    const char16_t* caption;
};
// The position in this table is the pen style number: the index goes to SetPenStyle and comes back
// through SelectedStyle. Reordering the entries would put captions beside the wrong lines.
const Sample kSamples[6] = {{"Shapesolid", u"实心线"}, {"Shapedash", u"下画线"},       {"Shapedot", u"点线"},
                            {"Shapedashdot", u"点画线"}, {"Shapedashdotdot", u"双点画线"}, {"Shapeclear", u"透明线"}};

}  // namespace

Tsetstylefm::Tsetstylefm(QWidget* owner) : QDialog(owner)
{
    app::SetUpFixedDialog(this, QStringLiteral("setstylefm"), QStringLiteral("定义样式"), 335, 343);

    PageStyleSet_ = new QTabWidget(this);
    PageStyleSet_->setObjectName(QStringLiteral("PageStyleSet"));
    PageStyleSet_->setGeometry(0, 0, 335, 302);

    tablinestyle_ = new QWidget;
    tablinestyle_->setObjectName(QStringLiteral("tablinestyle"));
    PageStyleSet_->addTab(tablinestyle_, QStringLiteral("线条样式"));
    for (int i = 0; i < 6; ++i) {
        // Three samples to a row, 100 pixels apart: index 4 lands at x = 124, y = 140.
        const int x = 24 + 100 * (i % 3);
        const int y = 40 + 100 * (i / 3);
        auto* shape = new TShape(tablinestyle_);
        shape->setObjectName(QLatin1String(kSamples[i].name));
        shape->setGeometry(x, y, 65, 25);
        shape->SetPenStyle(i);
        samples_[i] = shape;
        auto* caption = app::AddLabel(tablinestyle_, QStringLiteral("Label%1").arg(i + 1),
                                      QString::fromUtf16(kSamples[i].caption), QRect(x, y + 32, 65, 18));
        caption->setAlignment(Qt::AlignHCenter);
        connect(shape, &TShape::pressed, this, [this, i] { ShapesolidMouseDown(i); });
    }

    tabbrushstyle_ = new QWidget;
    tabbrushstyle_->setObjectName(QStringLiteral("tabbrushstyle"));
    PageStyleSet_->addTab(tabbrushstyle_, QStringLiteral("填充样式"));
    brushScroll_ = new QScrollArea(tabbrushstyle_);
    brushScroll_->setObjectName(QStringLiteral("ScrollBox1"));
    brushScroll_->setFrameShape(QFrame::NoFrame);
    // The eight columns end at 315 pixels, so the vertical bar fits beside
    // them without a horizontal one.
    brushScroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* brushLayout = new QVBoxLayout(tabbrushstyle_);
    brushLayout->setContentsMargins(0, 0, 0, 0);
    brushLayout->addWidget(brushScroll_);
    // Made without a parent, since setWidget below hands it to the scroll area, which then owns
    // it.
    paintboxbrush_ = new THatchGrid;
    paintboxbrush_->setObjectName(QStringLiteral("paintboxbrush"));
    // Tall enough for every row of cells, so the last row scrolls into view
    // instead of being cut.
    const int rows = (kFillStyleCount + FillCellColumns(323) - 1) / FillCellColumns(323);
    paintboxbrush_->setFixedSize(323, std::max(271, rows * kFillCellPitch));
    brushScroll_->setWidget(paintboxbrush_);
    // The grid has already marked the cell itself, so only the dialog's copy of the value is
    // updated.
    connect(paintboxbrush_, &THatchGrid::picked, this, [this](int value) { fillStyle_ = value; });

    tabCusBrush_ = new QWidget;
    tabCusBrush_->setObjectName(QStringLiteral("tabCusBrush"));
    PageStyleSet_->addTab(tabCusBrush_, QStringLiteral("自定义填充样式"));
    auto* cusLayout = new QVBoxLayout(tabCusBrush_);
    cusLayout->setContentsMargins(0, 0, 0, 0);
    cusLayout->setSpacing(0);
    pnlCusStyletop_ = new QWidget(tabCusBrush_);
    pnlCusStyletop_->setObjectName(QStringLiteral("pnlCusStyletop"));
    pnlCusStyletop_->setFixedHeight(32);
    auto* rename =
        app::AddButton(pnlCusStyletop_, QStringLiteral("btnRename"), QStringLiteral("重命名"), QRect(8, 4, 75, 24));
    auto* remove = app::AddButton(pnlCusStyletop_, QStringLiteral("btnDel"), QStringLiteral("删除"), QRect(90, 4, 75, 24));
    auto* manage = app::AddButton(pnlCusStyletop_, QStringLiteral("btnbsStyleManager"), QStringLiteral("备份与导入"),
                                  QRect(172, 4, 90, 24));
    // PrepareFor shows this bar for the library use only.
    pnlCusStyletop_->hide();
    cusLayout->addWidget(pnlCusStyletop_);
    // The library panel: category headers around the thumbnails.
    scboxtuku_ = new QWidget;
    scboxtuku_->setObjectName(QStringLiteral("scboxtuku"));
    // The page has a fixed size: many categories scroll rather than squeeze
    // the thumbnails away.
    cusLayout->addWidget(app::ScrollingLibraryPanel(scboxtuku_, QStringLiteral("scboxtukuframe")), 1);
    scboxtuyuan_ = new QScrollArea(scboxtuku_);
    scboxtuyuan_->setObjectName(QStringLiteral("scboxtuyuan"));
    pboxtuku_ = new QWidget;
    pboxtuku_->setObjectName(QStringLiteral("pboxtuku"));
    scboxtuyuan_->setWidget(pboxtuku_);
    // The panel is not made before the dialog is shown in fill mode, so this button and the next
    // two test for it first.
    connect(rename, &QPushButton::clicked, this, [this] {
        if (patternPanel_)
            patternPanel_->RenameSelectedSymbol();
    });
    connect(remove, &QPushButton::clicked, this, [this] {
        if (patternPanel_)
            patternPanel_->DeleteSelectedSymbol();
    });
    connect(manage, &QPushButton::clicked, this, [this] {
        if (patternPanel_)
            patternPanel_->ManageLibrary();
    });
    app::SetPageShown(PageStyleSet_, 2, false);

    okbut_ = app::AddButton(this, QStringLiteral("okbut"), QStringLiteral("确定"), QRect(148, 310, 80, 25));
    okbut_->setDefault(true);
    btncancel_ = app::AddButton(this, QStringLiteral("btncancel"), QStringLiteral("取消"), QRect(240, 310, 80, 25));
    connect(okbut_, &QPushButton::clicked, this, &Tsetstylefm::okbutClick);
    connect(btncancel_, &QPushButton::clicked, this, &QDialog::reject);
    // Needs all six entries of samples_, so it comes after the loop that fills them.
    ClearLineStyleMarks();
}

// Defined here, where custom_brush.h is included, because destroying the stored pattern needs the
// complete type.
Tsetstylefm::~Tsetstylefm() = default;

// Must be called before the dialog is shown, as showEvent reads styleMode. Pen uses get page 0
// alone, fill uses pages 1 and 2 with page 1 in front, and any other use page 2 alone. The last
// two share the mode 'b'. The preset matters to fill uses only.
void Tsetstylefm::PrepareFor(TStyleChooserUse use, int preset)
{
    const bool pen = use == TStyleChooserUse::PropertyPen || use == TStyleChooserUse::SettingsGridPen;
    const bool fill = use == TStyleChooserUse::PropertyFill || use == TStyleChooserUse::MainFill;
    styleMode = pen ? 'p' : 'b';
    app::SetPageShown(PageStyleSet_, 0, pen);
    app::SetPageShown(PageStyleSet_, 1, fill);
    customTabWanted_ = !pen;
    app::SetPageShown(PageStyleSet_, 2, customTabWanted_);
    pnlCusStyletop_->setVisible(use == TStyleChooserUse::FillLibrary);
    if (pen)
        PageStyleSet_->setCurrentIndex(0);
    else if (fill) {
        PageStyleSet_->setCurrentIndex(1);
        SetFillStyle(preset);
    } else {
        PageStyleSet_->setCurrentIndex(2);
    }
}

// Sets both copies of the value, since the grid does not report a selection made by code.
void Tsetstylefm::SetFillStyle(int value)
{
    fillStyle_ = value;
    paintboxbrush_->SetSelected(value);
}

// In fill mode the grid's value is returned even if a custom pattern was chosen as well. In pen
// mode no marked sample means 0, the first style.
int Tsetstylefm::SelectedStyle() const
{
    if (styleMode == 'b')
        return fillStyle_;
    if (styleMode == 'p') {
        int style = 0;
        for (int i = 0; i < 6; ++i)
            if (marked_[i])
                style = i;
        return style;
    }
    return 0;
}

// Gives the pattern away: a second call returns null, as does a call when OK found no symbol
// selected.
std::unique_ptr<TKvCusBrush> Tsetstylefm::TakeResultPattern()
{
    return std::move(resultPattern_);
}

void Tsetstylefm::showEvent(QShowEvent* event)
{
    app::CentreOnScreen(this);
    ClearLineStyleMarks();
    // A pen style never needs the fill library: it is not read then, so a
    // damaged category cannot warn over the line styles.
    if (styleMode == 'b')
        BuildPatternPanel();
    // Drops any pattern left from an earlier run, so a cancelled one cannot return it.
    resultPattern_.reset();
    QDialog::showEvent(event);
}

void Tsetstylefm::BuildPatternPanel()
{
    // Built once, at the first show, on the fill-pattern library.
    if (patternPanel_)
        return;
    patternPanel_ = new TMadeTukuPnl(this, scboxtuku_, scboxtuyuan_, pboxtuku_, FillLibraryPath());
    patternPanel_->BuildCategoryPanels();
}

// Takes an index from 0 to 5. The old mark is cleared first, which keeps at most one sample
// marked; the dialog stays open until OK.
void Tsetstylefm::ShapesolidMouseDown(int penStyle)
{
    ClearLineStyleMarks();
    marked_[penStyle] = true;
    samples_[penStyle]->SetPenColor(0x0000FF);
    samples_[penStyle]->SetBrushColor(platform::kSysBtnFace);
}

// Resets flags and colours together, so a sample's look and its marked_ entry do not drift apart.
void Tsetstylefm::ClearLineStyleMarks()
{
    for (int i = 0; i < 6; ++i) {
        marked_[i] = false;
        samples_[i]->SetPenColor(platform::kBlack);
        samples_[i]->SetBrushColor(platform::kWhite);
    }
}

void Tsetstylefm::okbutClick()
{
    resultPattern_.reset();
    // No panel, as in pen mode, or no selected symbol leaves the result null. Otherwise a new
    // brush is made from the members of the selected group.
    if (CZuhe* group = patternPanel_ ? patternPanel_->GetSelectedSymbol() : nullptr)
        resultPattern_ = std::make_unique<TKvCusBrush>(std::span<const std::unique_ptr<CEntity>>(group->members));
    accept();
}

namespace app {

// Returns false and leaves style alone on cancel. The incoming style is not shown in the dialog,
// so OK without a click on a sample gives 0. Use must be one of the pen uses, or the number
// returned would be a fill style.
bool ChoosePenStyle(int& style, QWidget* owner, TStyleChooserUse use)
{
    Tsetstylefm chooser(owner);
    chooser.PrepareFor(use);
    if (RunModal(chooser) != QDialog::Accepted)
        return false;
    style = chooser.SelectedStyle();
    return true;
}

// The incoming style is preselected in the grid for fill uses. Cancel leaves both arguments as
// they are, whereas OK replaces both: without a selected symbol, pattern becomes null and whatever
// it held is destroyed.
bool ChooseFillStyle(int& style, std::unique_ptr<TKvCusBrush>& pattern, QWidget* owner, TStyleChooserUse use)
{
    Tsetstylefm chooser(owner);
    chooser.PrepareFor(use, style);
    if (RunModal(chooser) != QDialog::Accepted)
        return false;
    pattern = chooser.TakeResultPattern();
    style = chooser.SelectedStyle();
    return true;
}

}  // namespace app
