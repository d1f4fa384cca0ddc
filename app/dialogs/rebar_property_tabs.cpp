/*
 * Builds the property dialog's tabs for the four rebar symbols and moves values between their
 * fields and the entities. Each tab creates its widgets on the given sheet in its constructor,
 * Show fills them from an entity, and Apply writes the edited ones back. The shared base class
 * keeps the list of number fields for the dialog to check and asks the dialog which widgets were
 * edited. The registration function at the end ties each entity type to a provider, which creates
 * the matching tab when its build function is called. Show and Apply return without effect on an
 * entity of another class.
 */
#include "app/dialogs/rebar_property_tabs.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>

#include <memory>
#include <vector>

#include "app/dialogs/dialog_parts.h"
#include "app/dialogs/property_dialog.h"
#include "app/property_model.h"
#include "entity/entity_factory.h"
#include "geometry/plane_routines.h"
#include "symbols/entities/circular_stirrup.h"
#include "symbols/entities/l_stirrup.h"
#include "symbols/entities/rebar.h"
#include "symbols/entities/rectangular_stirrup.h"

namespace {

using app::TFieldRule;

// What the four tabs share: labelled number fields and radio groups on the
// sheet, and reading back only what was edited.
class TRebarTab : public TPropertyTab {
public:
    // Only a reference to the dialog is kept, so the dialog must outlive the tab.
    explicit TRebarTab(Tshuxingfm& dialog) : dialog_(dialog) {}

    // The list is a copy, in the order of the AddNumber calls; radio groups and check boxes are
    // not in it. That order also decides TypingField, so moving the first AddNumber call of a tab
    // moves the starting cursor.
    std::vector<TCheckedField> CheckedFields() const override { return checked_; }
    // The first number field, where a user opening the tab starts typing.
    QWidget* TypingField() const override { return checked_.empty() ? nullptr : checked_.front().edit; }

protected:
    // A label and its field on one row; the field is checked by rule.
    QLineEdit* AddNumber(QWidget* sheet, const char* labelName, const QString& label, const char* editName, int x,
                         int y, TFieldRule rule, QLabel** labelOut = nullptr)
    {
        // The label is 96 wide and the field starts 98 to the right of x: at x = 10 the field
        // spans 108 to 188, which leaves room for a second column at x = 200. The label sits 2
        // lower than the field.
        QLabel* l = app::AddLabel(sheet, QLatin1String(labelName), label, QRect(x, y + 2, 96, 18));
        QLineEdit* e = app::AddEdit(sheet, QLatin1String(editName), QRect(x + 98, y, 80, 21));
        l->setBuddy(e);
        if (labelOut)
            *labelOut = l;
        // Being on this list is what gets the field checked; a field made with AddEdit directly
        // would be missing from CheckedFields.
        checked_.push_back({e, rule});
        return e;
    }

    // A titled group of radio buttons, ids 0, 1, ...; a click counts as an
    // edit of the group.
    QButtonGroup* AddRadioGroup(QWidget* sheet, const char* name, const QString& title, const QRect& box,
                                const QStringList& captions, QGroupBox** groupOut)
    {
        // The captions share the box evenly after a margin of 8 on both sides: a 180 wide box with
        // two captions gives (180 - 16) / 2 = 82 each, at x = 8 and x = 90. The list must not be
        // empty, since its size is the divisor.
        const int width = (box.width() - 16) / int(captions.size());
        QButtonGroup* buttons =
            app::AddRadioGroup(sheet, QLatin1String(name), title, box, captions,
                               [width](int i) { return QRect(8 + width * i, 18, width, 20); }, groupOut);
        // The edit mark is put on the group box, not on the button group. Tabs therefore keep both
        // pointers: the box to ask Edited, the button group to read the checked id.
        dialog_.MarkEditedOnClick(buttons, *groupOut);
        return buttons;
    }

    // Shows a stored value in a radio group. An exclusive QButtonGroup does not let its checked
    // button be unchecked, so exclusivity is lifted for the loop and restored after it. With
    // buttons 0 and 1, the value 1 checks the second, while the value 5 leaves both clear and
    // checkedId() at -1. setChecked emits no idClicked, so filling the group this way does not
    // count as a click.
    static void Check(QButtonGroup* buttons, int id)
    {
        // No button stands for a value without one.
        buttons->setExclusive(false);
        for (QAbstractButton* b : buttons->buttons())
            b->setChecked(buttons->id(b) == id);
        buttons->setExclusive(true);
    }

    // The field must be the object the edit mark is kept on: the line edit or check box itself,
    // but the group box for a radio group.
    bool Edited(const QObject* field) const { return dialog_.IsEdited(field); }
    static double Value(const QLineEdit* edit) { return app::FieldValue(edit->text()); }

    Tshuxingfm& dialog_;

private:
    // Filled by AddNumber only; the line edits belong to Qt's widget tree, not to this list.
    std::vector<TCheckedField> checked_;
};

// "钢筋参数".
class TGangjinTab : public TRebarTab {
public:
    TGangjinTab(QWidget* sheet, Tshuxingfm& dialog) : TRebarTab(dialog)
    {
        // First number field of the tab, hence also the one TypingField returns.
        length_ = AddNumber(sheet, "lbGangjinLength", QStringLiteral("钢筋长度："), "edtGangjinLength", 10, 20,
                            TFieldRule::Number);
        // Signed: the sign turns the hooks to the other side.
        radius_ = AddNumber(sheet, "lbWgRadius", QStringLiteral("弯钩半径："), "edtWgRadius", 10, 50,
                            TFieldRule::Number, &radiusLabel_);
        left_ = app::AddCheckBox(sheet, QStringLiteral("chkGangjinLeft"), QStringLiteral("左钩"), QRect(10, 84, 60, 18));
        right_ = app::AddCheckBox(sheet, QStringLiteral("chkGangjinRight"), QStringLiteral("右钩"),
                                  QRect(80, 84, 60, 18));
        mode_ = AddRadioGroup(sheet, "rgGangjinMode", QStringLiteral("钢筋类型"), QRect(200, 14, 180, 48),
                              {QStringLiteral("弯钩"), QStringLiteral("直钩")}, &modeGroup_);
        // TrackEdits is handed just the sheet, so it is called once all the fields are on it. A
        // field added to the tab belongs above this call.
        dialog.TrackEdits(sheet);
        // The dialog is the context object, so the connection ends with the dialog or the button
        // group, not with the tab. The lambda holds a plain pointer to the tab, which must stay
        // alive while the group can be clicked.
        QObject::connect(mode_, &QButtonGroup::idClicked, &dialog, [this](int id) { rgGangjinModeClick(id); });
    }

    void Show(const CEntity& first) override
    {
        const auto* bar = dynamic_cast<const CGangjin*>(&first);
        if (!bar)
            return;
        length_->setText(app::FixedNumberText(bar->Length()));
        radius_->setText(app::PlainNumberText(bar->hookRadius));
        // hookEnds packs both boxes into one number: 0 is both ends, 1 left only, 2 right only,
        // and any other value leaves both boxes clear.
        left_->setChecked(bar->hookEnds == 0 || bar->hookEnds == 1);
        right_->setChecked(bar->hookEnds == 0 || bar->hookEnds == 2);
        Check(mode_, bar->hookKind);
        // Checking a button from code emits no idClicked, so the label has to be brought in line
        // with the shown kind by hand.
        rgGangjinModeClick(bar->hookKind);
    }

    void Apply(CEntity& entity) const override
    {
        auto* bar = dynamic_cast<CGangjin*>(&entity);
        if (!bar)
            return;
        // Start point and direction stay and only the end moves: a bar from (0, 0) to (3, 4) given
        // the length 10 ends at (6, 8). The angle is taken from the old end before it is
        // overwritten.
        if (Edited(length_))
            bar->end = PolarPoint(bar->start, Value(length_), LineAngle(bar->start, bar->end));
        dialog_.TakeEditedNumber(radius_, bar->hookRadius);
        // Both boxes go into one number, so an edit of either writes both, the untouched one with
        // the state Show gave it. A bar shown with the left hook only (1) whose right box is then
        // checked gets 0; clearing both gives -1.
        if (Edited(left_) || Edited(right_)) {
            const bool l = left_->isChecked();
            const bool r = right_->isChecked();
            bar->hookEnds = l && r ? 0 : l ? 1 : r ? 2 : -1;
        }
        // checkedId() is -1 while no button is checked, as after Show met a kind without a button;
        // the test keeps that from being stored as a kind.
        if (Edited(modeGroup_) && mode_->checkedId() >= 0)
            bar->hookKind = mode_->checkedId();
    }

private:
    // The one field holds the bent hook's radius or the straight hook's
    // length (half the tick).
    void rgGangjinModeClick(int id)
    {
        // Runs on a click and from Show. Every id except 1 gives the radius caption, also a stored
        // kind that has no button.
        radiusLabel_->setText(id == 1 ? QStringLiteral("直钩长度：") : QStringLiteral("弯钩半径："));
    }

    QLineEdit* length_ = nullptr;
    QLineEdit* radius_ = nullptr;
    // Kept because its caption changes with the hook kind; the labels of the other fields stay as
    // they were made.
    QLabel* radiusLabel_ = nullptr;
    QCheckBox* left_ = nullptr;
    QCheckBox* right_ = nullptr;
    // Carries the edit mark of the group whose checked id is read from mode_.
    QGroupBox* modeGroup_ = nullptr;
    QButtonGroup* mode_ = nullptr;
};

// "圆形箍筋参数".
class TCircleGangjinTab : public TRebarTab {
public:
    TCircleGangjinTab(QWidget* sheet, Tshuxingfm& dialog) : TRebarTab(dialog)
    {
        radius_ = AddNumber(sheet, "lbGangjinRadius", QStringLiteral("圆形钢筋半径："), "edtGangjinRadius", 10, 20,
                            TFieldRule::Number);
        hook_ = AddNumber(sheet, "lbCircleWgradius", QStringLiteral("弯钩半径："), "edtCircleWgradius", 10, 50,
                          TFieldRule::Number);
        dialog.TrackEdits(sheet);
    }

    void Show(const CEntity& first) override
    {
        const auto* ring = dynamic_cast<const CCircleGangjin*>(&first);
        if (!ring)
            return;
        // Radius and hook are handled differently: the ring's radius goes through GetRadius and
        // SetRadius, the hook radius is a plain member.
        radius_->setText(app::FixedNumberText(ring->GetRadius()));
        hook_->setText(app::PlainNumberText(ring->hookRadius));
    }

    void Apply(CEntity& entity) const override
    {
        auto* ring = dynamic_cast<CCircleGangjin*>(&entity);
        if (!ring)
            return;
        // The text is converted only when the field was edited, so an untouched radius keeps its
        // full stored value instead of the formatted one.
        if (Edited(radius_))
            ring->SetRadius(Value(radius_));
        dialog_.TakeEditedNumber(hook_, ring->hookRadius);
    }

private:
    QLineEdit* radius_ = nullptr;
    QLineEdit* hook_ = nullptr;
};

// "矩形箍筋参数".
class TRectGangjinTab : public TRebarTab {
public:
    TRectGangjinTab(QWidget* sheet, Tshuxingfm& dialog) : TRebarTab(dialog)
    {
        // The hook length is created first, which makes it the field where typing starts, ahead of
        // the two sides.
        hook_ = AddNumber(sheet, "lbRectWgLength", QStringLiteral("钩长度："), "edtRectWgLength", 10, 20,
                          TFieldRule::Number);
        length_ = AddNumber(sheet, "lbRectGangjinLength", QStringLiteral("长："), "edtRectGangjinLength", 10, 50,
                            TFieldRule::Number);
        width_ = AddNumber(sheet, "lbRectGangjinWidth", QStringLiteral("宽："), "edtRectGangjinWidth", 200, 50,
                           TFieldRule::Number);
        dialog.TrackEdits(sheet);
    }

    void Show(const CEntity& first) override
    {
        const auto* box = dynamic_cast<const CRectangleGangjin*>(&first);
        if (!box)
            return;
        hook_->setText(app::FixedNumberText(box->hookLength));
        // The captions and the entity use different words: the field length_ stands for the box's
        // Width() and width_ for its Height(). Apply has to keep the same pairing.
        length_->setText(app::FixedNumberText(box->Width()));
        width_->setText(app::FixedNumberText(box->Height()));
    }

    void Apply(CEntity& entity) const override
    {
        auto* box = dynamic_cast<CRectangleGangjin*>(&entity);
        if (!box)
            return;
        dialog_.TakeEditedNumber(hook_, box->hookLength);
        // Each side is set on its own, so editing one leaves the other out of the call.
        if (Edited(length_))
            box->SetWidth(Value(length_));
        if (Edited(width_))
            box->SetHeight(Value(width_));
    }

private:
    QLineEdit* hook_ = nullptr;
    QLineEdit* length_ = nullptr;
    QLineEdit* width_ = nullptr;
};

// "L形箍筋参数".
class TLGangjinTab : public TRebarTab {
public:
    TLGangjinTab(QWidget* sheet, Tshuxingfm& dialog) : TRebarTab(dialog)
    {
        // The group stands first on the sheet but is no number field, so typing still starts in
        // length_.
        side_ = AddRadioGroup(sheet, "rgLGangjinMode", QStringLiteral("方式选择："), QRect(10, 4, 372, 44),
                              {QStringLiteral("左L形箍筋"), QStringLiteral("右L形箍筋")}, &sideGroup_);
        length_ = AddNumber(sheet, "lbLGangjinLength", QStringLiteral("箍筋长："), "edtLGangjinLength", 10, 58,
                            TFieldRule::Number);
        width_ = AddNumber(sheet, "lbLGangjinWidth", QStringLiteral("箍筋宽："), "edtLGangjinWidth", 200, 58,
                           TFieldRule::Number);
        vertical_ = AddNumber(sheet, "lbV_Width", QStringLiteral("垂直箍筋宽："), "edtV_Width", 10, 88,
                              TFieldRule::Number);
        horizontal_ = AddNumber(sheet, "lbH_Height", QStringLiteral("水平箍筋高："), "edtH_Height", 200, 88,
                                TFieldRule::Number);
        hook_ = AddNumber(sheet, "lbLGangjinWg", QStringLiteral("弯钩半径："), "edtLGangjinWg", 10, 118,
                          TFieldRule::Number);
        dialog.TrackEdits(sheet);
    }

    void Show(const CEntity& first) override
    {
        const auto* l = dynamic_cast<const CLGangjin*>(&first);
        if (!l)
            return;
        // A side without a button leaves the group clear, and Apply then does not write it unless
        // the user picks one.
        Check(side_, l->side);
        // Width() is read for the field that Apply writes with SetLength, and Height() for the one
        // it writes with SetWidth.
        length_->setText(app::FixedNumberText(l->Width()));
        width_->setText(app::FixedNumberText(l->Height()));
        vertical_->setText(app::FixedNumberText(l->verticalLegWidth));
        horizontal_->setText(app::FixedNumberText(l->horizontalLegHeight));
        hook_->setText(app::FixedNumberText(l->hookRadius));
    }

    void Apply(CEntity& entity) const override
    {
        auto* l = dynamic_cast<CLGangjin*>(&entity);
        if (!l)
            return;
        // The sides first, so that the legs clamp to the new ones.
        if (Edited(sideGroup_) && side_->checkedId() >= 0)
            l->side = side_->checkedId();
        if (Edited(length_))
            l->SetLength(Value(length_));
        if (Edited(width_))
            l->SetWidth(Value(width_));
        // Runs after SetLength and SetWidth on purpose: when side and leg are edited together, the
        // leg is limited by the new side, not by the old one.
        if (Edited(vertical_))
            l->SetVerticalLegWidth(Value(vertical_));
        if (Edited(horizontal_))
            l->SetHorizontalLegHeight(Value(horizontal_));
        dialog_.TakeEditedNumber(hook_, l->hookRadius);
    }

private:
    QGroupBox* sideGroup_ = nullptr;
    QButtonGroup* side_ = nullptr;
    QLineEdit* length_ = nullptr;
    QLineEdit* width_ = nullptr;
    QLineEdit* vertical_ = nullptr;
    QLineEdit* horizontal_ = nullptr;
    QLineEdit* hook_ = nullptr;
};

// Packs the creation of one tab class into a provider. Tab must derive from TPropertyTab and have
// a constructor taking the sheet and the dialog.
template <class Tab>
TPropertyTabProvider Provider(int page)
{
    TPropertyTabProvider provider;
    provider.page = page;
    provider.activate = true;
    // The lambda captures nothing; the tab class is fixed by the template argument. Every call
    // makes a new tab, and the returned pointer hands its ownership to the caller.
    provider.build = [](QWidget* sheet, Tshuxingfm& dialog) -> std::unique_ptr<TPropertyTab> {
        return std::make_unique<Tab>(sheet, dialog);
    };
    return provider;
}

}  // namespace

namespace app {

// Entity type, tab class and page must fit together in each line. A tab registered for the wrong
// type would find its dynamic_cast failing in Show and Apply, leaving the fields unfilled and the
// entity unchanged without any message.
void RegisterRebarPropertyTabs()
{
    RegisterPropertyTab(EtGangjin, Provider<TGangjinTab>(PageGangjin));
    RegisterPropertyTab(EtCircleGangjin, Provider<TCircleGangjinTab>(PageCircleGangjin));
    RegisterPropertyTab(EtRectangleGangjin, Provider<TRectGangjinTab>(PageRectGangjin));
    RegisterPropertyTab(EtLGangjin, Provider<TLGangjinTab>(PageLGangjin));
}

}  // namespace app
