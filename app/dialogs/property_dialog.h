// "属性设置": the properties of one or more entities. The general sheet holds
// what every entity has (name, layer, pens, fills) and the geometry rows of
// the listed type; a per-type tab (text, and the symbols' tabs as they come)
// plugs in through RegisterPropertyTab. Works on the caller's entities but
// writes nothing before OK, and on OK only the fields the user changed.
#pragma once

#include <QDialog>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <vector>

#include "app/property_model.h"
#include "entity/entity_list.h"

class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class TKvCusBrush;
class TShape;
class Tshuxingfm;

// The sheets of the page control, by index; hidden pages keep their index.
enum TPropertyPage : int {
    PageGeneral = 0,      // "一般属性"
    PageZBreakLine = 1,   // "字线属性"
    PageText = 2,         // "文本属性"
    PageArrowLine = 3,    // "标称线属性"
    PageTadiao = 4,       // "塔吊属性"
    PageTuli = 5,         // "图例属性"
    PageEdgeLine = 6,     // "边缘线属性"
    PageLiang = 7,        // "梁参数"
    PageGangjin = 8,      // "钢筋参数"
    PageCircleGangjin = 9,
    PageRectGangjin = 10,
    PageLGangjin = 11,
    PageZhouXian = 12,
    PageBiaoGaoLine = 13,
    PageTielu = 14,
    PageArrowDBLine = 15,
    PropertyPageCount = 16
};

// A numeric field of a tab and how it is checked before it is written.
struct TCheckedField {
    QLineEdit* edit = nullptr;
    app::TFieldRule rule = app::TFieldRule::Number;
};

// The controls of one per-type tab, built on its sheet.
class TPropertyTab {
public:
    virtual ~TPropertyTab() = default;
    // Fills the controls from the first listed entity.
    virtual void Show(const CEntity& first) = 0;
    // Numeric fields in checking order; only edited ones are checked.
    virtual std::vector<TCheckedField> CheckedFields() const { return {}; }
    // Writes the edited fields into one entity.
    virtual void Apply(CEntity& entity) const = 0;
    // The field the user opens the dialog to type into; on its active page
    // it has the focus with its text selected. None by default.
    virtual QWidget* TypingField() const { return nullptr; }
};

struct TPropertyTabProvider {
    int page = PageGeneral;
    // The sheet becomes the active page (else the general sheet stays).
    bool activate = true;
    // Builds the tab's controls on the sheet; the dialog tracks their edits
    // through TrackEdits.
    std::function<std::unique_ptr<TPropertyTab>(QWidget* sheet, Tshuxingfm& dialog)> build;
};

// The text tab is there from the start for the multi-line and slanted
// texts; symbol types register theirs. A later registration replaces one.
void RegisterPropertyTab(int typeCode, TPropertyTabProvider provider);
const TPropertyTabProvider* FindPropertyTab(int typeCode);

class Tshuxingfm : public QDialog {
    Q_OBJECT

public:
    // At least one entity; the entities stay the caller's.
    explicit Tshuxingfm(const TEntityList& entities, QWidget* parent = nullptr);
    ~Tshuxingfm() override;

    // Records user changes of the widget (and of its children): edits of
    // line and text fields, clicks on check boxes and radio buttons.
    void TrackEdits(QWidget* widget);
    void MarkEdited(const QObject* field);
    // A click on any button of the group counts as an edit of `field`
    // (the group's box).
    void MarkEditedOnClick(QButtonGroup* buttons, const QObject* field);
    bool IsEdited(const QObject* field) const;
    // The user's number or check of an edited control into `value`; an
    // untouched one leaves it as it is.
    void TakeEditedNumber(const QLineEdit* edit, double& value) const;
    void TakeEditedNumber(const QLineEdit* edit, std::optional<double>& value) const;
    void TakeEditedCheck(const QCheckBox* box, bool& value) const;
    void TakeEditedCheck(const QCheckBox* box, std::optional<bool>& value) const;

    bool ValidateProperties();
    void ApplyCommonProperties();

    QTabWidget* pageshuxing() const { return pageshuxing_; }
    QWidget* Sheet(int page) const { return sheets_.at(page); }
    TPropertyTab* TypeTab() const { return typeTab_.get(); }
    QLineEdit* editname() const { return editname_; }
    QLineEdit* gralayeredit() const { return gralayeredit_; }
    QLineEdit* Editlinewidth() const { return Editlinewidth_; }
    QPushButton* btnLintStyle() const { return btnLintStyle_; }
    QPushButton* btnLineColor() const { return btnLineColor_; }
    QPushButton* btnBrushColor() const { return btnBrushColor_; }
    QPushButton* btnBrushStyle() const { return btnBrushStyle_; }
    TShape* Shapepenstyle() const { return Shapepenstyle_; }
    TShape* Shapepencolor() const { return Shapepencolor_; }
    TShape* Shapebrushcolor() const { return Shapebrushcolor_; }
    QWidget* pbbrush() const { return pbbrush_; }
    QLabel* lblength() const { return lblength_; }
    QLineEdit* editlength() const { return editlength_; }
    QLabel* lbwidth() const { return lbwidth_; }
    QLineEdit* editwidth() const { return editwidth_; }
    QLabel* lblRadius() const { return lblRadius_; }
    QLineEdit* edtRadius() const { return edtRadius_; }
    QCheckBox* cbklineclose() const { return cbklineclose_; }
    QCheckBox* chkFengkou1() const { return chkFengkou1_; }
    QCheckBox* chkFengkou2() const { return chkFengkou2_; }
    QLabel* lbdanwei() const { return lbdanwei_; }
    QLabel* lbdanwei1() const { return lbdanwei1_; }
    QPushButton* okbut() const { return okbut_; }
    QPushButton* cancelbut() const { return cancelbut_; }
    int WorkBrushStyle() const { return workBrushStyle_; }
    const TKvCusBrush* WorkCustomBrush() const { return workCustomBrush_.get(); }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void BuildGeneralSheet();
    void ShowTypeProperties();
    void ShowCommonProperties();
    void ApplyTypeProperties(CEntity& entity) const;
    bool RefuseIfBad(QLineEdit* edit, app::TFieldRule rule, int page);
    void btnLineColorClick();
    void btnBrushColorClick();
    void btnLintStyleClick();
    void btnBrushStyleClick();
    void okbutClick();

    TEntityList selectedEntities_;
    bool sameType_ = false;
    const app::TGeneralRows* generalRows_ = nullptr;
    int tabPage_ = -1;
    std::unique_ptr<TPropertyTab> typeTab_;
    int workBrushStyle_ = 1;
    std::unique_ptr<TKvCusBrush> workCustomBrush_;
    std::set<const QObject*> edited_;
    bool filling_ = false;

    QTabWidget* pageshuxing_ = nullptr;
    std::vector<QWidget*> sheets_;
    QGroupBox* generalGroup_ = nullptr;
    QLineEdit* editname_ = nullptr;
    QLineEdit* gralayeredit_ = nullptr;
    QLineEdit* Editlinewidth_ = nullptr;
    QPushButton* btnLintStyle_ = nullptr;
    QPushButton* btnLineColor_ = nullptr;
    QPushButton* btnBrushColor_ = nullptr;
    QPushButton* btnBrushStyle_ = nullptr;
    TShape* Shapepenstyle_ = nullptr;
    TShape* Shapepencolor_ = nullptr;
    TShape* Shapebrushcolor_ = nullptr;
    QWidget* pbbrush_ = nullptr;
    QLabel* lblength_ = nullptr;
    QLineEdit* editlength_ = nullptr;
    QLabel* lbwidth_ = nullptr;
    QLineEdit* editwidth_ = nullptr;
    QLabel* lblRadius_ = nullptr;
    QLineEdit* edtRadius_ = nullptr;
    QCheckBox* cbklineclose_ = nullptr;
    QCheckBox* chkFengkou1_ = nullptr;
    QCheckBox* chkFengkou2_ = nullptr;
    QLabel* lbdanwei_ = nullptr;
    QLabel* lbdanwei1_ = nullptr;
    QPushButton* okbut_ = nullptr;
    QPushButton* cancelbut_ = nullptr;
};

namespace app {

// The tool host's property dialog: built for the list, run modally once;
// true exactly when it closed with OK (and wrote the changed fields). An
// empty list opens nothing.
bool RunPropertyDialog(TEntityList& entities, QWidget* parent = nullptr);

// The colour choice the property tabs share, run through RunModal: true
// when the user confirmed. Their font buttons use ChooseFont (font_dialog.h).
bool ChooseColour(platform::TColor& colour, QWidget* parent);

}  // namespace app
