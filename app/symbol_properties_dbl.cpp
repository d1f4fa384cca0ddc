/*
 * Connects two symbols to the property dialog: the parallel line gets extra rows on the general
 * sheet, the wide arrow a tab of its own. The rows are two lambdas without state that copy between
 * the entity and plain value structs. The tab creates its controls in the constructor, Show fills
 * them from one entity, and Apply writes back only what the dialog has recorded as edited, so
 * untouched fields keep the entity's own values. RegisterDoubleLineProperties enters both under
 * their type codes.
 */
#include "app/symbol_properties_dbl.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QLineEdit>

#include "app/dialogs/dialog_parts.h"
#include "app/dialogs/property_dialog.h"
#include "app/property_model.h"
#include "entity/entity_factory.h"
#include "symbols/entities/double_line.h"
#include "symbols/entities/double_line_arrow.h"

namespace app {

namespace {

// Both lambdas test the entity's class themselves: reading another class gives the default values,
// writing to one does nothing.
TGeneralRows DoubleLineRows()
{
    TGeneralRows rows;
    rows.lengthLabel = QStringLiteral("平行线间距：");
    rows.closedLabel = QStringLiteral("闭合");
    rows.caps = true;
    rows.lengthRule = TFieldRule::Number;
    rows.read = [](const CEntity& entity) {
        TGeometryValues values;
        if (auto* line = dynamic_cast<const CDBbreakLine*>(&entity)) {
            values.length = line->width;
            values.closed = line->closed;
            line->GetCaps(values.cap1, values.cap2);
        }
        return values;
    };
    rows.write = [](CEntity& entity, const TGeometryEdits& edits) {
        auto* line = dynamic_cast<CDBbreakLine*>(&entity);
        if (!line)
            return;
        // The test is on the optional, not on the number, so an edited spacing of 0 is still
        // written.
        if (edits.length)
            line->width = *edits.length;
        if (edits.closed)
            line->closed = *edits.closed;
        // SetCaps takes both ends at once, so the present pair is read first and an unedited end
        // is handed back as it was. With caps (true, false) and only cap2 edited to true, the call
        // becomes SetCaps(true, true).
        bool start = false, end = false;
        line->GetCaps(start, end);
        line->SetCaps(edits.cap1.value_or(start), edits.cap2.value_or(end));
    };
    return rows;
}

// "箭头设置": where the heads go, their shape, and the shaft.
class TArrowDBLineTab : public QObject, public TPropertyTab {
public:
    TArrowDBLineTab(QWidget* sheet, Tshuxingfm& dialog) : dialog_(dialog)
    {
        // The call fills position_ with the group box and returns the buttons. Both are needed
        // later: the buttons give the chosen item, the box is the key under which a changed
        // position is recorded.
        positionButtons_ = AddRadioGroup(
            sheet, QStringLiteral("rgArrowdbLinept"), QStringLiteral("箭头位置"), QRect(4, 2, 388, 44),
            {QStringLiteral("前端"), QStringLiteral("后端"), QStringLiteral("两端")},
            [](int i) { return QRect(16 + 110 * i, 18, 90, 20); }, &position_);

        auto* head = AddGroupBox(sheet, QStringLiteral("gbArrowdbLineType"), QStringLiteral("箭头类型"),
                                 QRect(4, 52, 190, 130));
        AddLabel(head, QStringLiteral("lblArrowdblineangle"), QStringLiteral("箭头角度："), QRect(10, 24, 70, 16));
        angle_ = AddEdit(head, QStringLiteral("edtArrowdblineangle"), QRect(84, 20, 96, 21));
        AddLabel(head, QStringLiteral("lblArrowdblinelength"), QStringLiteral("箭头长度："), QRect(10, 54, 70, 16));
        length_ = AddEdit(head, QStringLiteral("edtArrowdblinelength"), QRect(84, 50, 96, 21));
        filled_ = AddCheckBox(head, QStringLiteral("chkArrowdbLineFill"), QStringLiteral("填充"), QRect(10, 84, 70, 18));
        closedHead_ =
            AddCheckBox(head, QStringLiteral("chkArrowdbLineClose"), QStringLiteral("封闭"), QRect(90, 84, 70, 18));

        auto* shaft = AddGroupBox(sheet, QStringLiteral("gbArrowdbLineShaft"), QStringLiteral("线段设置"),
                                  QRect(200, 52, 192, 130));
        AddLabel(shaft, QStringLiteral("lblArrowdbLine_inv"), QStringLiteral("线宽："), QRect(10, 24, 40, 16));
        width_ = AddEdit(shaft, QStringLiteral("edtArrowdbLine_inv"), QRect(50, 20, 70, 21));
        AddLabel(shaft, QStringLiteral("lblArrowdbLineUnit"), QStringLiteral("单位：毫米"), QRect(124, 24, 64, 16));
        single_ =
            AddCheckBox(shaft, QStringLiteral("chkSingleLineArrow"), QStringLiteral("单线箭头"), QRect(10, 54, 120, 18));
        startCap_ = AddCheckBox(shaft, QStringLiteral("chkArrowdbLinefengkou1"), QStringLiteral("前端封口"),
                                QRect(10, 84, 84, 18));
        endCap_ = AddCheckBox(shaft, QStringLiteral("chkArrowdbLinefengkou2"), QStringLiteral("后端封口"),
                              QRect(98, 84, 84, 18));

        dialog.TrackEdits(sheet);
        // The radio items are reported under their group box, so Apply asks IsEdited(position_)
        // once instead of asking for three buttons.
        dialog.MarkEditedOnClick(positionButtons_, position_);
    }

    // Fills the controls from one entity and changes nothing in it. An entity of another class
    // leaves the controls as they are.
    void Show(const CEntity& first) override
    {
        auto* arrow = dynamic_cast<const CArrowDBLine*>(&first);
        if (!arrow)
            return;
        // A position no item names (from a file) checks none.
        if (QAbstractButton* button = positionButtons_->button(arrow->arrowPosition))
            button->setChecked(true);
        angle_->setText(PlainNumberText(arrow->headAngle));
        length_->setText(PlainNumberText(arrow->headLength));
        filled_->setChecked(arrow->headFilled);
        closedHead_->setChecked(arrow->headClosed);
        width_->setText(PlainNumberText(arrow->width));
        single_->setChecked(arrow->singleLineArrow);
        bool start = false, end = false;
        arrow->GetCaps(start, end);
        startCap_->setChecked(start);
        endCap_->setChecked(end);
    }

    std::vector<TCheckedField> CheckedFields() const override
    {
        return {{angle_, TFieldRule::Number}, {length_, TFieldRule::Number}, {width_, TFieldRule::Number}};
    }

    void Apply(CEntity& entity) const override
    {
        // The entity need not be the one given to Show, so the class is tested again and unedited
        // values are left alone rather than copied from the controls.
        auto* arrow = dynamic_cast<CArrowDBLine*>(&entity);
        if (!arrow)
            return;
        // checkedId() is -1 while no item is checked, which happens when the shown position
        // matched none of them. The second test keeps that -1 out of arrowPosition.
        if (dialog_.IsEdited(position_) && positionButtons_->checkedId() >= 0)
            arrow->arrowPosition = positionButtons_->checkedId();
        dialog_.TakeEditedNumber(angle_, arrow->headAngle);
        dialog_.TakeEditedNumber(length_, arrow->headLength);
        dialog_.TakeEditedCheck(filled_, arrow->headFilled);
        dialog_.TakeEditedCheck(closedHead_, arrow->headClosed);
        dialog_.TakeEditedNumber(width_, arrow->width);
        dialog_.TakeEditedCheck(single_, arrow->singleLineArrow);
        // The caps are reached only through GetCaps and SetCaps, as a pair, so they can't go
        // through TakeEditedCheck like the other boxes. The end that was not edited comes from
        // this entity, not from its check box, which may show another entity's state.
        bool start = false, end = false;
        arrow->GetCaps(start, end);
        arrow->SetCaps(dialog_.IsEdited(startCap_) ? startCap_->isChecked() : start,
                       dialog_.IsEdited(endCap_) ? endCap_->isChecked() : end);
    }

    QWidget* TypingField() const override { return angle_; }

private:
    Tshuxingfm& dialog_;
    QGroupBox* position_ = nullptr;
    QButtonGroup* positionButtons_ = nullptr;
    QLineEdit* angle_ = nullptr;
    QLineEdit* length_ = nullptr;
    QCheckBox* filled_ = nullptr;
    QCheckBox* closedHead_ = nullptr;
    QLineEdit* width_ = nullptr;
    QCheckBox* single_ = nullptr;
    QCheckBox* startCap_ = nullptr;
    QCheckBox* endCap_ = nullptr;
};

}  // namespace

std::unique_ptr<TPropertyTab> MakeArrowDBLineTab(QWidget* sheet, Tshuxingfm& dialog)
{
    return std::make_unique<TArrowDBLineTab>(sheet, dialog);
}

void RegisterDoubleLineProperties()
{
    RegisterGeneralRows(EtDBbreakLine, DoubleLineRows());
    TPropertyTabProvider arrowTab;
    arrowTab.page = PageArrowDBLine;
    // Unlike the dimension and crane tabs, this one asks to be activated.
    arrowTab.activate = true;
    arrowTab.build = &MakeArrowDBLineTab;
    RegisterPropertyTab(EtArrowDBLine, std::move(arrowTab));
}

}  // namespace app
