/*
 * Fills two pages of the property dialog, one for a dimension line and one for a tower crane, and
 * carries values between their controls and an entity. Each constructor creates the controls on a
 * given sheet and registers them with the dialog, which records what the user edits. Show then
 * copies an entity into the controls, CheckedFields names the fields that must hold numbers, and
 * Apply asks the dialog about each field before writing it. The crane page works largely on the
 * dimension line inside the crane, so both pages share the radio row and label field helpers.
 */
#include "app/dialogs/dimension_crane_tabs.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QFont>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>

#include <algorithm>
#include <initializer_list>
#include <vector>

#include "app/dialogs/dialog_parts.h"
#include "app/dialogs/font_dialog.h"
#include "app/dialogs/property_dialog.h"
#include "symbols/entities/dimension_line.h"
#include "symbols/entities/tower_crane.h"

namespace {

// A group of radio buttons, one row; the dialog learns of a click.
struct TRadioRow {
    // The box also stands for the whole row when the dialog is asked whether the row was edited.
    QGroupBox* box = nullptr;
    QButtonGroup* buttons = nullptr;

    // Values outside the captions show as the last one.
    void Show(int value) const
    {
        // Button ids run from 0 in caption order, so the last id is the count minus one. With four
        // captions, 2 checks button 2, while 7 and -1 both check button 3. In an empty group no
        // button is found and nothing happens.
        const int last = int(buttons->buttons().size()) - 1;
        if (QAbstractButton* b = buttons->button(value >= 0 && value <= last ? value : last))
            b->setChecked(true);
    }
    // The id is the caption's index, or -1 while no button is checked.
    int Value() const { return buttons->checkedId(); }
};

TRadioRow AddRadioRow(QWidget* parent, Tshuxingfm& dialog, const QString& name, const QString& title,
                      std::initializer_list<const char16_t*> captions, const QRect& geometry)
{
    TRadioRow row;
    QStringList texts;
    for (const char16_t* caption : captions)
        texts.push_back(QString::fromUtf16(caption));
    // Leaves 6 pixels free on each side and splits the rest evenly. A box 388 wide with four
    // captions gives (388 - 12) / 4 = 94, so the buttons start at 6, 100, 194 and 288. The caption
    // list must not be empty, since its size is the divisor.
    const int width = (geometry.width() - 12) / int(captions.size());
    row.buttons = app::AddRadioGroup(parent, name, title, geometry, texts,
                                     [width](int i) { return QRect(6 + width * i, 14, width, 20); }, &row.box);
    // Clicks are recorded under the box, so Apply has to ask IsEdited with the box and not with a
    // button or the group.
    dialog.MarkEditedOnClick(row.buttons, row.box);
    return row;
}

// A labelled number field: the label left of the edit.
QLineEdit* AddNumber(QWidget* parent, const QString& name, const QString& label, int x, int y, int labelWidth = 84,
                     int editWidth = 46)
{
    // The label sits 3 pixels lower than the edit to line up with its text. For x 80, y 120 and
    // the default widths, the label starts at (80, 123) and the edit at (164, 120).
    app::AddLabel(parent, QStringLiteral("lb") + name, label, QRect(x, y + 3, labelWidth, 16));
    return app::AddEdit(parent, name, QRect(x + labelWidth, y, editWidth, 21));
}

// The label field of a tab and its font button: the font dialog starts
// from the field's font; on OK the field shows the chosen font, which the
// apply copies into the entity.
class TLabelField {
public:
    // Creates both controls and wires the font button. The click handler keeps this pointer, so
    // the object must stay at the same address afterwards; the tabs hold it as a member and are
    // themselves created on the heap.
    void Build(QWidget* parent, Tshuxingfm& dialog, const QString& editName, const QString& buttonName,
               const QRect& editGeometry, const QRect& buttonGeometry)
    {
        edit_ = app::AddEdit(parent, editName, editGeometry);
        button_ = app::AddButton(parent, buttonName, QStringLiteral("字体"), buttonGeometry);
        QObject::connect(button_, &QPushButton::clicked, &dialog, [this, &dialog] {
            if (app::ChooseFont(font_, &dialog)) {
                app::ShowInFont(edit_, font_);
                // The font is recorded under the button and the text under the edit, so Apply can
                // write one without the other.
                dialog.MarkEdited(button_);
            }
        });
    }
    // A null font leaves both the stored font and the look of the field as they were; the text is
    // replaced in either case.
    void Show(const QString& text, const platform::FontValue* font)
    {
        edit_->setText(text);
        if (font) {
            font_ = *font;
            app::ShowInFont(edit_, font_);
        }
    }
    QLineEdit* Edit() const { return edit_; }
    QPushButton* Button() const { return button_; }
    const platform::FontValue& Font() const { return font_; }

private:
    QLineEdit* edit_ = nullptr;
    QPushButton* button_ = nullptr;
    // The tab's working copy: the font dialog changes this one, and the entity sees it only when
    // Apply runs.
    platform::FontValue font_;
};

// Shared by both tabs. The index of a caption is the number passed to SetLabelPosition, from 0 for
// the first to 3 for the last, so the order here must not change.
constexpr std::initializer_list<const char16_t*> kLabelPositions = {u"上标注", u"中间标注", u"下标注", u"无标注"};

// "标称线属性".
class TDimensionTab : public TPropertyTab {
public:
    TDimensionTab(QWidget* sheet, Tshuxingfm& dialog) : dialog_(dialog)
    {
        arrowPosition_ = AddRadioRow(sheet, dialog, QStringLiteral("rgpptarrow"), QStringLiteral("箭头位置"),
                                     {u"位于左/上", u"位于右/下", u"两端都有", u"两端都无"}, QRect(4, 0, 388, 36));
        labelPosition_ = AddRadioRow(sheet, dialog, QStringLiteral("rgpptlabel"), QStringLiteral("标注位置"),
                                     kLabelPositions, QRect(4, 38, 388, 36));
        // The controls created with this box as parent are placed relative to its corner, not to
        // the sheet's.
        auto* heads = app::AddGroupBox(sheet, QStringLiteral("GroupBoxArrow"), QStringLiteral("箭头类型"),
                                       QRect(4, 76, 388, 40));
        arrowAngle_ = AddNumber(heads, QStringLiteral("editarrowjiaodu"), QStringLiteral("箭头角度："), 6, 14, 66);
        arrowLength_ = AddNumber(heads, QStringLiteral("editarrowlength"), QStringLiteral("箭头长度："), 126, 14, 66);
        arrowFilled_ = app::AddCheckBox(heads, QStringLiteral("chkarrowfill"), QStringLiteral("填充"),
                                        QRect(250, 16, 60, 18));
        arrowClosed_ = app::AddCheckBox(heads, QStringLiteral("chkarrowclose"), QStringLiteral("封闭"),
                                        QRect(316, 16, 60, 18));
        extensions_ = app::AddCheckBox(sheet, QStringLiteral("chkdroopline"), QStringLiteral("标垂线"),
                                       QRect(8, 122, 66, 18));
        extensionUp_ = AddNumber(sheet, QStringLiteral("editdrooplefttop"), QStringLiteral("上/右垂线长："), 80, 120);
        extensionDown_ =
            AddNumber(sheet, QStringLiteral("editdrooprightbottom"), QStringLiteral("下/左垂线长："), 236, 120);
        ticks_ = app::AddCheckBox(sheet, QStringLiteral("chkbiasline"), QStringLiteral("标斜线"), QRect(8, 146, 66, 18));
        tickUp_ = AddNumber(sheet, QStringLiteral("editbiaslefttop"), QStringLiteral("上/右斜线长："), 80, 144);
        tickDown_ = AddNumber(sheet, QStringLiteral("editbiasrightbottom"), QStringLiteral("上/右斜线长："), 236, 144);
        tickAngle_ = AddNumber(sheet, QStringLiteral("editbiasangle"), QStringLiteral("斜线倾斜度："), 80, 168);
        dots_ = app::AddCheckBox(sheet, QStringLiteral("chkround"), QStringLiteral("标圆点"), QRect(236, 170, 70, 18));
        autoLabel_ = app::AddCheckBox(sheet, QStringLiteral("chkblautolabel"), QStringLiteral("自动标注"),
                                      QRect(308, 170, 84, 18));
        app::AddLabel(sheet, QStringLiteral("lbeditlabel"), QStringLiteral("手动标注"), QRect(8, 197, 60, 16));
        label_.Build(sheet, dialog, QStringLiteral("editlabel"), QStringLiteral("Arrowfontbut"),
                     QRect(70, 192, 236, 22), QRect(316, 192, 72, 22));
        // Comes last, when every control of the sheet exists.
        dialog.TrackEdits(sheet);
    }

    void Show(const CEntity& first) override
    {
        // The cast gives null for an entity of another kind; the controls then keep what they
        // show.
        const auto* d = dynamic_cast<const CArrowLine*>(&first);
        if (!d)
            return;
        // A stored position outside the four captions shows as the last one. The entity keeps its
        // own number unless the user clicks in the row.
        arrowPosition_.Show(d->arrowPosition);
        labelPosition_.Show(d->GetLabelPosition());
        arrowAngle_->setText(app::PlainNumberText(d->arrowAngle));
        arrowLength_->setText(app::PlainNumberText(d->arrowLength));
        arrowFilled_->setChecked(d->arrowFilled);
        arrowClosed_->setChecked(d->arrowClosed);
        dots_->setChecked(d->showDots);
        extensions_->setChecked(d->showExtensionLines);
        extensionUp_->setText(app::PlainNumberText(d->extensionUp));
        extensionDown_->setText(app::PlainNumberText(d->extensionDown));
        ticks_->setChecked(d->showTicks);
        tickUp_->setText(app::PlainNumberText(d->tickUp));
        tickDown_->setText(app::PlainNumberText(d->tickDown));
        tickAngle_->setText(app::PlainNumberText(d->tickAngle));
        autoLabel_->setChecked(d->autoLabel);
        label_.Show(d->label.GetText(), d->GetFont());
    }

    std::vector<TCheckedField> CheckedFields() const override
    {
        // Only the number fields need a rule. The label takes free text, and the radio buttons and
        // check boxes cannot hold a bad value.
        std::vector<TCheckedField> fields;
        for (QLineEdit* e : {arrowAngle_, arrowLength_, extensionUp_, extensionDown_, tickUp_, tickDown_, tickAngle_})
            fields.push_back({e, app::TFieldRule::Number});
        return fields;
    }

    // Writes the edited fields into one entity and does nothing to an entity of another kind. A
    // field the user left alone keeps the entity's own value, even where that differs from what
    // the tab shows.
    void Apply(CEntity& entity) const override
    {
        auto* d = dynamic_cast<CArrowLine*>(&entity);
        if (!d)
            return;
        const auto edited = [this](const QObject* field) { return dialog_.IsEdited(field); };
        // The target goes by reference, so the dialog can leave it alone when the field was not
        // edited. The same holds for the check boxes.
        const auto number = [this](QLineEdit* e, double& out) { dialog_.TakeEditedNumber(e, out); };
        const auto flag = [this](QCheckBox* box, bool& out) { dialog_.TakeEditedCheck(box, out); };
        // The row is read only after a click in it. Otherwise an out-of-range position, which Show
        // displays as the last caption, would be overwritten by that caption's index.
        if (edited(arrowPosition_.box))
            d->arrowPosition = arrowPosition_.Value();
        if (edited(labelPosition_.box))
            d->SetLabelPosition(labelPosition_.Value());
        flag(arrowClosed_, d->arrowClosed);
        flag(arrowFilled_, d->arrowFilled);
        number(arrowAngle_, d->arrowAngle);
        number(arrowLength_, d->arrowLength);
        flag(extensions_, d->showExtensionLines);
        number(extensionUp_, d->extensionUp);
        number(extensionDown_, d->extensionDown);
        flag(ticks_, d->showTicks);
        number(tickUp_, d->tickUp);
        number(tickDown_, d->tickDown);
        number(tickAngle_, d->tickAngle);
        flag(dots_, d->showDots);
        flag(autoLabel_, d->autoLabel);
        // Text and font are tested apart: a new text keeps the entity's font, and a new font keeps
        // its text.
        if (edited(label_.Edit()))
            d->label.SetText(label_.Edit()->text());
        if (edited(label_.Button()))
            d->SetFont(&label_.Font());
    }

private:
    // Held by reference, so the dialog must outlive the tab.
    Tshuxingfm& dialog_;
    TRadioRow arrowPosition_;
    TRadioRow labelPosition_;
    QLineEdit* arrowAngle_ = nullptr;
    QLineEdit* arrowLength_ = nullptr;
    QCheckBox* arrowFilled_ = nullptr;
    QCheckBox* arrowClosed_ = nullptr;
    QCheckBox* dots_ = nullptr;
    QCheckBox* extensions_ = nullptr;
    QLineEdit* extensionUp_ = nullptr;
    QLineEdit* extensionDown_ = nullptr;
    QCheckBox* ticks_ = nullptr;
    QLineEdit* tickUp_ = nullptr;
    QLineEdit* tickDown_ = nullptr;
    QLineEdit* tickAngle_ = nullptr;
    QCheckBox* autoLabel_ = nullptr;
    // The connection made in Build points at this member, so the tab must not be moved or copied
    // after construction.
    TLabelField label_;
};

// "塔吊属性".
class TCraneTab : public TPropertyTab {
public:
    TCraneTab(QWidget* sheet, Tshuxingfm& dialog) : dialog_(dialog)
    {
        auto* parts = app::AddGroupBox(sheet, QStringLiteral("GroupBoxTadiao"), QStringLiteral("塔吊属性"),
                                       QRect(4, 0, 388, 38));
        counterweight_ = app::AddCheckBox(parts, QStringLiteral("chkblleftrec"), QStringLiteral("画小矩形"),
                                          QRect(8, 15, 90, 18));
        mast_ = app::AddCheckBox(parts, QStringLiteral("chkblrightrec"), QStringLiteral("画大矩形"),
                                 QRect(102, 15, 90, 18));
        arc_ = app::AddCheckBox(parts, QStringLiteral("chkblarc"), QStringLiteral("画圆弧"), QRect(196, 15, 80, 18));
        dimension_ = app::AddCheckBox(parts, QStringLiteral("chkblarrowline"), QStringLiteral("画标称线"),
                                      QRect(282, 15, 96, 18));
        autoLabel_ = app::AddCheckBox(sheet, QStringLiteral("chktadiaolabel"), QStringLiteral("自动标注"),
                                      QRect(8, 42, 90, 18));
        labelPosition_ = AddRadioRow(sheet, dialog, QStringLiteral("rgptadiaoptlabel"), QStringLiteral("尺寸标注"),
                                     kLabelPositions, QRect(4, 62, 388, 36));
        app::AddLabel(sheet, QStringLiteral("lbedittadiaolabel"), QStringLiteral("手动标注："), QRect(8, 107, 66, 16));
        // The field and its button get names of their own here, since this sheet and the dimension
        // sheet use the same class.
        label_.Build(sheet, dialog, QStringLiteral("edittadiaolabel"), QStringLiteral("Tadiaofontbut"),
                     QRect(76, 102, 230, 22), QRect(316, 102, 72, 22));
        arrowType_ = AddRadioRow(sheet, dialog, QStringLiteral("rgptadiaoarrow"), QStringLiteral("箭头类型"),
                                 {u"实箭头", u"空箭头", u"双箭线", u"无箭头"}, QRect(4, 128, 388, 36));
        arrowLength_ = AddNumber(sheet, QStringLiteral("edittdarrowlength"), QStringLiteral("箭头长度："), 8, 170, 70, 60);
        arrowAngle_ = AddNumber(sheet, QStringLiteral("edittdarrowjiaodu"), QStringLiteral("箭头角度："), 200, 170, 70, 60);
        dialog.TrackEdits(sheet);
    }

    void Show(const CEntity& first) override
    {
        const auto* c = dynamic_cast<const CTadiao*>(&first);
        if (!c)
            return;
        // The tab shows two objects at once: the drawing flags and the arrow type come from the
        // crane, the label and the arrow's size from the dimension line it contains.
        const CArrowLine& d = c->radiusDimension;
        counterweight_->setChecked(c->showCounterweight);
        mast_->setChecked(c->showMast);
        arc_->setChecked(c->showSweepArc);
        dimension_->setChecked(c->showRadiusDimension);
        autoLabel_->setChecked(d.autoLabel);
        labelPosition_.Show(d.GetLabelPosition());
        label_.Show(d.label.GetText(), d.GetFont());
        // The four arrow captions map to the ids 0 to 3; another value from the crane shows as the
        // last caption.
        arrowType_.Show(c->GetArrowType());
        arrowLength_->setText(app::PlainNumberText(d.arrowLength));
        arrowAngle_->setText(app::PlainNumberText(d.arrowAngle));
    }

    std::vector<TCheckedField> CheckedFields() const override
    {
        // The arrow's length and angle are this tab's only number fields.
        return {{arrowLength_, app::TFieldRule::Number}, {arrowAngle_, app::TFieldRule::Number}};
    }

    void Apply(CEntity& entity) const override
    {
        auto* c = dynamic_cast<CTadiao*>(&entity);
        if (!c)
            return;
        // A reference, not a copy, so the writes below land in the crane itself.
        CArrowLine& d = c->radiusDimension;
        const auto edited = [this](const QObject* field) { return dialog_.IsEdited(field); };
        const auto flag = [this](QCheckBox* box, bool& out) { dialog_.TakeEditedCheck(box, out); };
        flag(arc_, c->showSweepArc);
        flag(dimension_, c->showRadiusDimension);
        flag(counterweight_, c->showCounterweight);
        flag(mast_, c->showMast);
        flag(autoLabel_, d.autoLabel);
        if (edited(labelPosition_.box))
            d.SetLabelPosition(labelPosition_.Value());
        // The font goes in through the crane's own SetFont, whereas the text below is written
        // straight to the label of the inner dimension line.
        if (edited(label_.Button()))
            c->SetFont(&label_.Font());
        if (edited(label_.Edit()))
            d.label.SetText(label_.Edit()->text());
        dialog_.TakeEditedNumber(arrowLength_, d.arrowLength);
        dialog_.TakeEditedNumber(arrowAngle_, d.arrowAngle);
        // The type is set through the crane, which is also where Show reads it from.
        if (edited(arrowType_.box))
            c->SetArrowType(arrowType_.Value());
    }

private:
    Tshuxingfm& dialog_;
    QCheckBox* counterweight_ = nullptr;
    QCheckBox* mast_ = nullptr;
    QCheckBox* arc_ = nullptr;
    QCheckBox* dimension_ = nullptr;
    QCheckBox* autoLabel_ = nullptr;
    TRadioRow labelPosition_;
    TLabelField label_;
    TRadioRow arrowType_;
    QLineEdit* arrowLength_ = nullptr;
    QLineEdit* arrowAngle_ = nullptr;
};

}  // namespace

// The caller owns the returned tab, while its controls belong to the sheet through Qt's parent
// chain. The tab keeps plain pointers to them, so it must not be used once the sheet is gone.
std::unique_ptr<TPropertyTab> MakeDimensionPropertyTab(QWidget* sheet, Tshuxingfm& dialog)
{
    return std::make_unique<TDimensionTab>(sheet, dialog);
}

// Ownership is the same as for the dimension tab: the caller has the tab, the sheet has the
// controls.
std::unique_ptr<TPropertyTab> MakeCranePropertyTab(QWidget* sheet, Tshuxingfm& dialog)
{
    return std::make_unique<TCraneTab>(sheet, dialog);
}
