// "定义样式": picks a pen style (0 solid, 1 dash, 2 dot, 3 dash-dot,
// 4 dash-dot-dot, 5 none) or a fill value (0 solid, 1 none, 2..54 the hatch
// style value - 2). It knows nothing of entities: the caller prepares it for
// one of its uses, runs it once and reads the choice.
#pragma once

#include <QDialog>
#include <QRect>

#include <array>
#include <memory>

class QPushButton;
class QScrollArea;
class QTabWidget;
class TKvCusBrush;
class TMadeTukuPnl;
class TShape;

// Fill values and their cells on the hatch tab (pixels of the paint box).
inline constexpr int kFillStyleCount = 55;
inline constexpr int kFillCellPitch = 40;
inline constexpr int kFillCellSide = 35;
int FillCellColumns(int boxWidth);
QRect FillCellRect(int value, int boxWidth);
// The value whose square holds the point, or -1 between squares.
int FillCellAt(const QPoint& point, int boxWidth);

// The five callers and the tabs each shows.
enum class TStyleChooserUse {
    PropertyPen,      // property dialog "线条样式": pen mode, line tab
    PropertyFill,     // property dialog "填充样式": fill mode, fill and custom tabs
    MainFill,         // main window's fill button: as PropertyFill
    FillLibrary,      // main window "填充样式库管理": custom tab with its buttons
    SettingsGridPen,  // drawing settings "线形": pen mode, line tab
};

class THatchGrid : public QWidget {
    Q_OBJECT

public:
    explicit THatchGrid(QWidget* parent = nullptr);
    int Selected() const { return selected_; }
    void SetSelected(int value);

signals:
    void picked(int value);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    int selected_ = 0;
};

class Tsetstylefm : public QDialog {
    Q_OBJECT

public:
    explicit Tsetstylefm(QWidget* owner = nullptr);
    ~Tsetstylefm() override;

    // Mode, visible tabs, active page and preset for one caller.
    void PrepareFor(TStyleChooserUse use, int preset = 0);

    char styleMode = 'p';
    void SetFillStyle(int value);
    int FillStyle() const { return fillStyle_; }
    // Mode 'b': the fill value; 'p': the marked sample's pen style (the last
    // marked in sample order, 0 when none); otherwise 0.
    int SelectedStyle() const;
    // The custom pattern chosen on OK (null when none); the caller owns it.
    std::unique_ptr<TKvCusBrush> TakeResultPattern();
    // The caller asked for the custom pattern tab.
    bool CustomTabWanted() const { return customTabWanted_; }
    // The fill-pattern library panel of the custom tab, from the first show
    // in fill mode to the dialog's end; null before and in pen mode.
    TMadeTukuPnl* patternPanel() const { return patternPanel_; }

    QTabWidget* PageStyleSet() const { return PageStyleSet_; }
    QWidget* tablinestyle() const { return tablinestyle_; }
    QWidget* tabbrushstyle() const { return tabbrushstyle_; }
    QWidget* tabCusBrush() const { return tabCusBrush_; }
    QWidget* pnlCusStyletop() const { return pnlCusStyletop_; }
    THatchGrid* paintboxbrush() const { return paintboxbrush_; }
    // In sample order: solid, dash, dot, dash-dot, dash-dot-dot, none.
    TShape* Sample(int penStyle) const { return samples_.at(penStyle); }
    bool IsMarked(int penStyle) const { return marked_.at(penStyle); }
    QPushButton* okbut() const { return okbut_; }
    QPushButton* btncancel() const { return btncancel_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void ShapesolidMouseDown(int penStyle);
    void ClearLineStyleMarks();
    void okbutClick();
    void BuildPatternPanel();

    int fillStyle_ = 0;
    bool customTabWanted_ = false;
    std::unique_ptr<TKvCusBrush> resultPattern_;
    std::array<TShape*, 6> samples_{};
    std::array<bool, 6> marked_{};

    QTabWidget* PageStyleSet_ = nullptr;
    QWidget* tablinestyle_ = nullptr;
    QWidget* tabbrushstyle_ = nullptr;
    QWidget* tabCusBrush_ = nullptr;
    QScrollArea* brushScroll_ = nullptr;
    THatchGrid* paintboxbrush_ = nullptr;
    QWidget* pnlCusStyletop_ = nullptr;
    QWidget* scboxtuku_ = nullptr;
    QScrollArea* scboxtuyuan_ = nullptr;
    QWidget* pboxtuku_ = nullptr;
    TMadeTukuPnl* patternPanel_ = nullptr;
    QPushButton* okbut_ = nullptr;
    QPushButton* btncancel_ = nullptr;
};

namespace app {

// The property dialog's and main window's uses in one call each: true on
// OK with the choice written. The fill choice also hands over the custom
// pattern picked (null: none, which clears the entities' patterns).
bool ChoosePenStyle(int& style, QWidget* owner, TStyleChooserUse use = TStyleChooserUse::PropertyPen);
bool ChooseFillStyle(int& style, std::unique_ptr<TKvCusBrush>& pattern, QWidget* owner,
                     TStyleChooserUse use = TStyleChooserUse::PropertyFill);

}  // namespace app
