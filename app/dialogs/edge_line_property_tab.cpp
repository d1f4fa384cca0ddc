/*
 * Builds one page of the property dialog and carries an edge line's values between its widgets and
 * an entity. Show fills the widgets from the entity's current values; Apply collects the changes
 * through the dialog, passing it one widget at a time, and gives them to the model in a single
 * call. CheckedFields tells the caller which fields must hold numbers, so that bad text can be
 * caught before it is applied.
 */
#include "app/dialogs/edge_line_property_tab.h"

#include <QCheckBox>
#include <QLineEdit>

#include "app/dialogs/dialog_parts.h"
#include "app/dialogs/property_dialog.h"
#include "app/property_model.h"
#include "app/symbol_properties_legend.h"

namespace {

class TEdgeLineTab : public TPropertyTab {
public:
    TEdgeLineTab(QWidget* sheet, Tshuxingfm& dialog) : dialog_(dialog)
    {
        showEnds_ = new QCheckBox(QStringLiteral("显示端点图形"), sheet);
        showEnds_->setObjectName(QStringLiteral("cbkbyline_showentity"));
        showEnds_->setGeometry(16, 12, 140, 18);
        interval_ = Field(sheet, "Label41", u"间距：", "edtbyline_interval", 16, 42);
        angle_ = Field(sheet, "Label42", u"角度：", "edtbyline_angle", 204, 42);
        length1_ = Field(sheet, "Label43", u"长度1：", "edtbyline_length1", 16, 74);
        length2_ = Field(sheet, "Label44", u"长度2：", "edtbyline_length2", 204, 74);
        portWidth_ = Field(sheet, "Label45", u"端点图形宽度：", "edtbyportwidth", 16, 106);
        portHeight_ = Field(sheet, "Label46", u"端点图形高度：", "edtbyportheight", 204, 106);
        // Comes after the last widget: the dialog is given only the sheet, so a field created
        // below this call could go untracked.
        dialog.TrackEdits(sheet);
    }

    void Show(const CEntity& first) override
    {
        const std::optional<app::TEdgeLineValues> v = app::ReadEdgeLineValues(first);
        // An entity that yields no edge line values leaves the page as it was built.
        if (!v)
            return;
        showEnds_->setChecked(v->showEnds);
        interval_->setText(app::PlainNumberText(v->spacing));
        angle_->setText(app::PlainNumberText(v->angleDegrees));
        length1_->setText(app::PlainNumberText(v->length1));
        length2_->setText(app::PlainNumberText(v->length2));
        portWidth_->setText(app::PlainNumberText(v->endWidth));
        portHeight_->setText(app::PlainNumberText(v->endHeight));
    }

    std::vector<TCheckedField> CheckedFields() const override
    {
        return {{interval_, app::TFieldRule::Number},  {angle_, app::TFieldRule::Number},
                {length1_, app::TFieldRule::Number},   {length2_, app::TFieldRule::Number},
                {portWidth_, app::TFieldRule::Number}, {portHeight_, app::TFieldRule::Number}};
    }

    void Apply(CEntity& entity) const override
    {
        // The six numbers are optionals, so "no new value" stays distinct from an entered 0.
        app::TEdgeLineEdits edits;
        dialog_.TakeEditedCheck(showEnds_, edits.showEnds);
        auto number = [this](QLineEdit* edit, std::optional<double>& out) { dialog_.TakeEditedNumber(edit, out); };
        number(interval_, edits.spacing);
        number(angle_, edits.angleDegrees);
        number(length1_, edits.length1);
        number(length2_, edits.length2);
        number(portWidth_, edits.endWidth);
        number(portHeight_, edits.endHeight);
        app::ApplyEdgeLineEdits(entity, edits);
    }

private:
    // Places a label 96 wide and its edit directly after it: x = 204 gives a label from 204 to 300
    // and an edit from 300 to 372.
    static QLineEdit* Field(QWidget* sheet, const char* labelName, const char16_t* label, const char* name, int x,
                            int y)
    {
        app::AddLabel(sheet, QString::fromLatin1(labelName), QString::fromUtf16(label), QRect(x, y + 3, 96, 16));
        return app::AddEdit(sheet, QString::fromLatin1(name), QRect(x + 96, y, 72, 21));
    }

    // Held by reference, so the dialog has to outlive the tab.
    Tshuxingfm& dialog_;
    QCheckBox* showEnds_ = nullptr;
    QLineEdit* interval_ = nullptr;
    QLineEdit* angle_ = nullptr;
    QLineEdit* length1_ = nullptr;
    QLineEdit* length2_ = nullptr;
    QLineEdit* portWidth_ = nullptr;
    QLineEdit* portHeight_ = nullptr;
};

}  // namespace

std::unique_ptr<TPropertyTab> MakeEdgeLinePropertyTab(QWidget* sheet, Tshuxingfm& dialog)
{
    return std::make_unique<TEdgeLineTab>(sheet, dialog);
}
