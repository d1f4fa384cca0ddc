/*
 * Supplies the property dialog with general-sheet rows for the portal frame, scissor brace and
 * break symbol, and with a separate tab for the beam. The frame and the brace share one template
 * that is told by member pointer which half size to edit, while the break symbol maps its two rows
 * to a spacing and a line count. The beam's tab is built on a sheet, filled by Show and written
 * back by Apply, which consults the dialog's record of edited controls. Registration happens once
 * and binds these pieces to the type codes.
 */
#include "app/symbol_properties_frame.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>

#include "app/dialogs/dialog_parts.h"
#include "app/dialogs/property_dialog.h"
#include "app/property_model.h"
#include "entity/entity_factory.h"
#include "symbols/entities/beam.h"
#include "symbols/entities/break_symbol.h"
#include "symbols/entities/portal_frame.h"
#include "symbols/entities/scissor_brace.h"

namespace {

// Width and height of the box, and a diameter-like third row.
template <class Symbol>
app::TGeneralRows BoxRows(const QString& radiusLabel, double Symbol::*halfSize, double Symbol::*alsoHalfSize)
{
    // The symbol stores half sizes and the row shows the full one: a stored 24 is displayed as 48,
    // and an entered 60 is stored as 30. Reading and writing must keep the same factor, or a value
    // would change by being shown and applied.
    app::TGeneralRows rows;
    rows.lengthLabel = QStringLiteral("宽：");
    rows.widthLabel = QStringLiteral("高：");
    rows.radiusLabel = radiusLabel;
    // 0 draws the tubes as their plain centre lines.
    rows.radiusRule = app::TFieldRule::Number;
    // The member pointers are captured by value, so the lambdas stay usable after this function
    // has returned.
    rows.read = [halfSize](const CEntity& entity) {
        app::TGeometryValues values;
        if (auto* s = dynamic_cast<const Symbol*>(&entity)) {
            values.length = s->Width();
            values.width = s->Height();
            values.radius = 2 * (s->*halfSize);
        }
        return values;
    };
    rows.write = [halfSize, alsoHalfSize](CEntity& entity, const app::TGeometryEdits& edits) {
        auto* s = dynamic_cast<Symbol*>(&entity);
        if (!s)
            return;
        // Resizing needs both sides, so a side that was not edited is filled in from the symbol's
        // present size. With neither edited the call is skipped and the geometry is not touched.
        if (edits.length || edits.width)
            app::ResizeAlongSides(*s, edits.length.value_or(s->Width()), edits.width.value_or(s->Height()));
        if (edits.radius) {
            s->*halfSize = *edits.radius / 2;
            // A null member pointer means the symbol has just one half size. Otherwise both get
            // the same value, though reading shows the first alone, so an edit makes two differing
            // sizes equal.
            if (alsoHalfSize)
                s->*alsoHalfSize = *edits.radius / 2;
        }
    };
    return rows;
}

app::TGeneralRows BreakSymbolRows()
{
    app::TGeneralRows rows;
    rows.lengthLabel = QStringLiteral("折断线间距：");
    rows.closedLabel = QStringLiteral("单根");
    // 0 puts both copies on the line; a negative spacing swaps them.
    rows.lengthRule = app::TFieldRule::Number;
    rows.read = [](const CEntity& entity) {
        app::TGeometryValues values;
        if (auto* s = dynamic_cast<const CZheDuanLine*>(&entity)) {
            values.length = s->lineSpacing;
            // The check box stands for a count of exactly 1; any other count shows as unchecked.
            // Writing knows just 1 and 2, and only happens when the box was edited.
            values.closed = s->lineCount == 1;
        }
        return values;
    };
    rows.write = [](CEntity& entity, const app::TGeometryEdits& edits) {
        auto* s = dynamic_cast<CZheDuanLine*>(&entity);
        if (!s)
            return;
        if (edits.length)
            s->lineSpacing = *edits.length;
        if (edits.closed)
            s->lineCount = *edits.closed ? 1 : 2;
    };
    return rows;
}

// The beam's own width and height appear here as slab width and section height; slab thickness and
// section width are separate fields. That is why Apply treats the first and last edit together.
class TBeamTab : public TPropertyTab {
public:
    TBeamTab(QWidget* sheet, Tshuxingfm& dialog) : dialog_(dialog)
    {
        kindButtons_ = app::AddRadioGroup(
            sheet, QStringLiteral("rgLiangtype"), QStringLiteral("梁类型"), QRect(8, 8, 120, 104),
            {QStringLiteral("T型梁"), QStringLiteral("边梁"), QStringLiteral("独立梁")},
            [](int i) { return QRect(12, 22 + 26 * i, 100, 20); }, &kind_);
        // Rows are 30 apart, the edit 2 above its label: row 3 puts the label at y 104 and the
        // edit at y 102.
        const auto row = [sheet](int i, const char* name, const QString& label) {
            app::AddLabel(sheet, QStringLiteral("lbl") + QLatin1String(name), label, QRect(144, 14 + 30 * i, 100, 20));
            return app::AddEdit(sheet, QLatin1String(name), QRect(248, 12 + 30 * i, 120, 22));
        };
        slabWidth_ = row(0, "edtLbWidth", QStringLiteral("楼板宽度："));
        slabThickness_ = row(1, "edtlbHD", QStringLiteral("楼板厚度："));
        sectionWidth_ = row(2, "edtljmWidth", QStringLiteral("梁截面宽度："));
        sectionHeight_ = row(3, "edtljmHeight", QStringLiteral("梁截面高度："));

        dialog.TrackEdits(sheet);
        dialog.MarkEditedOnClick(kindButtons_, kind_);
    }

    void Show(const CEntity& first) override
    {
        const auto* beam = dynamic_cast<const CLiang*>(&first);
        if (!beam)
            return;
        // button() returns null when no radio item has the beam's kind as its id; then the checked
        // state is left alone.
        if (QAbstractButton* button = kindButtons_->button(beam->beamKind))
            button->setChecked(true);
        slabWidth_->setText(app::FixedNumberText(beam->Width()));
        slabThickness_->setText(app::FixedNumberText(beam->slabThickness));
        sectionWidth_->setText(app::FixedNumberText(beam->sectionWidth));
        sectionHeight_->setText(app::FixedNumberText(beam->Height()));
    }

    std::vector<TCheckedField> CheckedFields() const override
    {
        using app::TFieldRule;
        return {{slabWidth_, TFieldRule::Number},
                {slabThickness_, TFieldRule::Number},
                {sectionWidth_, TFieldRule::Number},
                {sectionHeight_, TFieldRule::Number}};
    }

    void Apply(CEntity& entity) const override
    {
        auto* beam = dynamic_cast<CLiang*>(&entity);
        if (!beam)
            return;
        // Gives the field's number if it was edited, else the value passed in, so changing one
        // dimension does not overwrite the other with the number on display.
        const auto edited = [this](QLineEdit* edit, double own) {
            return dialog_.IsEdited(edit) ? app::FieldValue(edit->text()) : own;
        };
        // A new size lays the section out clockwise of the slab from p1.
        if (dialog_.IsEdited(slabWidth_) || dialog_.IsEdited(sectionHeight_))
            beam->SetSize(edited(slabWidth_, beam->Width()), edited(sectionHeight_, beam->Height()));
        // These two are plain members and need no new layout, so they stay outside SetSize.
        dialog_.TakeEditedNumber(slabThickness_, beam->slabThickness);
        dialog_.TakeEditedNumber(sectionWidth_, beam->sectionWidth);
        // A checkedId() of -1 means no kind is chosen and must not be stored as one.
        if (dialog_.IsEdited(kind_) && kindButtons_->checkedId() >= 0)
            beam->beamKind = kindButtons_->checkedId();
    }

    QWidget* TypingField() const override { return slabWidth_; }

private:
    Tshuxingfm& dialog_;
    QGroupBox* kind_ = nullptr;
    QButtonGroup* kindButtons_ = nullptr;
    QLineEdit* slabWidth_ = nullptr;
    QLineEdit* slabThickness_ = nullptr;
    QLineEdit* sectionWidth_ = nullptr;
    QLineEdit* sectionHeight_ = nullptr;
};

}  // namespace

std::unique_ptr<TPropertyTab> MakeBeamPropertyTab(QWidget* sheet, Tshuxingfm& dialog)
{
    return std::make_unique<TBeamTab>(sheet, dialog);
}

namespace app {

void RegisterFrameSymbolProperties()
{
    // The flag is set before the registrations below and makes further calls return at once.
    static bool done = false;
    if (done)
        return;
    done = true;
    // The portal frame passes two radii, so one diameter row sets uprights and top bar alike; the
    // brace passes null for the second.
    RegisterGeneralRows(EtMenjia, BoxRows<CMenjia>(QStringLiteral("立杆直径："), &CMenjia::uprightRadius,
                                                   &CMenjia::topBarRadius));
    RegisterGeneralRows(EtJianDaoCheng,
                        BoxRows<CJianDaoCheng>(QStringLiteral("撑杆宽度："), &CJianDaoCheng::braceHalfWidth, nullptr));
    RegisterGeneralRows(EtZheDuanLine, BreakSymbolRows());
    TPropertyTabProvider beam;
    beam.page = PageLiang;
    beam.activate = true;
    beam.build = &MakeBeamPropertyTab;
    RegisterPropertyTab(EtLiang, std::move(beam));
}

}  // namespace app
