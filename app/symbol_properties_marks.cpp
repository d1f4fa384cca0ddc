/*
 * Gives three line marks (lettered line, axis line, elevation line) one common property tab with a
 * text, a number and a font. What differs between them sits in a form: control names and places,
 * captions, and a pair of read and write functions that know the entity class. When the dialog
 * builds a tab, the registered provider fetches the form and creates a TMarkTab on it; Show goes
 * through the form's read, Apply collects the edited fields and passes them to its write. The
 * forms are function-local statics because the tab refers to them without copying.
 */
#include "app/symbol_properties_marks.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <functional>
#include <optional>

#include "app/dialogs/dialog_parts.h"
#include "app/dialogs/font_dialog.h"
#include "app/dialogs/property_dialog.h"
#include "app/property_model.h"
#include "entity/entity_factory.h"
#include "symbols/entities/axis_line.h"
#include "symbols/entities/elevation_line.h"
#include "symbols/entities/lettered_line.h"

namespace app {

namespace {

// What a mark tab shows of its entity.
struct TMarkValues {
    QString text;
    // Its meaning depends on the form: label spacing, circle diameter or triangle height.
    double number = 0;
    platform::FontValue font;
};

// What the user changed; absent fields keep each entity's own values.
struct TMarkEdits {
    std::optional<QString> text;
    std::optional<double> number;
    std::optional<platform::FontValue> font;
};

// One labelled control of a tab: object names and places on the sheet.
struct TFieldPlace {
    // The names are plain pointers that are not copied, so they must point to lasting text such as
    // the literals used below.
    const char* labelName;
    QString label;
    QRect labelBox;
    const char* editName;
    QRect editBox;
};

// The three tabs alike: a text field written in the label's font, its font
// button (the field's font primes the font dialog, and a confirmed choice
// goes to the field) and one number.
struct TMarkTabForm {
    TFieldPlace text;
    TFieldPlace number;
    const char* fontButtonName;
    QString fontCaption;
    QRect fontButtonBox;
    QString hint;  // a note under the fields; none when empty
    // Yields no value for an entity of the wrong class, which makes Show leave the controls
    // unchanged.
    std::function<std::optional<TMarkValues>(const CEntity&)> read;
    // Gets the entity and the edits, and must itself ignore an entity of the wrong class, as Apply
    // does not check.
    std::function<void(CEntity&, const TMarkEdits&)> write;
};

class TMarkTab : public TPropertyTab {
public:
    // The form is kept by reference and used again by Show and Apply, so it has to outlive the
    // tab; a temporary form must not be passed.
    TMarkTab(QWidget* sheet, Tshuxingfm& dialog, const TMarkTabForm& form) : dialog_(dialog), form_(form)
    {
        auto field = [sheet](const TFieldPlace& place) {
            QLabel* label = AddLabel(sheet, QLatin1String(place.labelName), place.label, place.labelBox);
            QLineEdit* edit = AddEdit(sheet, QLatin1String(place.editName), place.editBox);
            // Ties the label to its edit, which is how Qt lets a label's shortcut key move the
            // focus there.
            label->setBuddy(edit);
            return edit;
        };
        text_ = field(form.text);
        number_ = field(form.number);
        fontButton_ = AddButton(sheet, QLatin1String(form.fontButtonName), form.fontCaption, form.fontButtonBox);
        if (!form.hint.isEmpty()) {
            QLabel* hint = AddLabel(sheet, QStringLiteral("lblHint"), form.hint, QRect(16, 90, 370, 20));
            hint->setWordWrap(true);
        }
        dialog.TrackEdits(sheet);
        QObject::connect(fontButton_, &QPushButton::clicked, &dialog, [this] {
            // The dialog works on a copy, so when the choice is not confirmed fieldFont_ and the
            // text field stay as they were.
            platform::FontValue chosen = fieldFont_;
            if (!ChooseFont(chosen, &dialog_))
                return;
            fieldFont_ = chosen;
            ShowInFont(text_, fieldFont_);
            // A font has no control that holds it, so the button stands in as its key: Apply asks
            // IsEdited(fontButton_) and then takes fieldFont_.
            dialog_.MarkEdited(fontButton_);
        });
    }

    void Show(const CEntity& first) override
    {
        const std::optional<TMarkValues> values = form_.read(first);
        if (!values)
            return;
        text_->setText(values->text);
        number_->setText(PlainNumberText(values->number));
        // Kept as a member because it serves both as the start value of the font dialog and as the
        // value Apply writes.
        fieldFont_ = values->font;
        ShowInFont(text_, fieldFont_);
    }

    std::vector<TCheckedField> CheckedFields() const override { return {{number_, TFieldRule::Number}}; }

    void Apply(CEntity& entity) const override
    {
        // Fields left unset tell the form's write to keep the entity's own value. This lets one
        // set of controls be applied to entities whose texts, numbers or fonts differ.
        TMarkEdits edits;
        if (dialog_.IsEdited(text_))
            edits.text = text_->text();
        if (dialog_.IsEdited(number_))
            edits.number = FieldValue(number_->text());
        if (dialog_.IsEdited(fontButton_))
            edits.font = fieldFont_;
        form_.write(entity, edits);
    }

    QWidget* TypingField() const override { return text_; }

private:
    Tshuxingfm& dialog_;
    // Refers to one of the static forms below, not to a copy.
    const TMarkTabForm& form_;
    QLineEdit* text_ = nullptr;
    QLineEdit* number_ = nullptr;
    QPushButton* fontButton_ = nullptr;
    platform::FontValue fieldFont_;
};

template <class Mark>
const Mark* As(const CEntity& entity)
{
    return dynamic_cast<const Mark*>(&entity);
}

const TMarkTabForm& LetteredLineForm()
{
    // Built on the first call and kept until the program ends, which is what the reference held by
    // TMarkTab relies on.
    static const TMarkTabForm form{
        {"lblzbreaklinetext", QStringLiteral("文字内容："), QRect(16, 52, 80, 20), "zbreaklinetext",
         QRect(100, 50, 200, 22)},
        {"lblEditinterval", QStringLiteral("标注间隔："), QRect(16, 18, 80, 20), "Editinterval", QRect(100, 16, 120, 22)},
        "zbreaklinefontbut",
        QStringLiteral("字体"),
        QRect(310, 49, 72, 24),
        QString(),
        [](const CEntity& e) -> std::optional<TMarkValues> {
            const auto* line = As<CZBreakLine>(e);
            if (!line)
                return std::nullopt;
            return TMarkValues{line->GetText(), line->labelSpacing, *line->label.font};
        },
        [](CEntity& e, const TMarkEdits& edits) {
            auto* line = dynamic_cast<CZBreakLine*>(&e);
            if (!line)
                return;
            // The text first, the font last.
            if (edits.text)
                line->SetText(*edits.text);
            if (edits.number)
                line->labelSpacing = *edits.number;
            // Assigns through the pointer, so the line's existing font object takes the new value
            // and is not replaced.
            if (edits.font)
                *line->GetFont() = *edits.font;
        },
    };
    return form;
}

const TMarkTabForm& AxisLineForm()
{
    static const TMarkTabForm form{
        {"lblZhouXianBianhao", QStringLiteral("轴线编号："), QRect(16, 18, 90, 20), "edtZhouXianBianhao",
         QRect(110, 16, 190, 22)},
        {"lblZhouXianCircle", QStringLiteral("轴线圆直径："), QRect(16, 52, 90, 20), "edtZhouXianCircle",
         QRect(110, 50, 120, 22)},
        "btnZhouXianFont",
        QStringLiteral("编号字体"),
        QRect(310, 15, 80, 24),
        QString(),
        [](const CEntity& e) -> std::optional<TMarkValues> {
            const auto* axis = As<CZhouXian>(e);
            if (!axis)
                return std::nullopt;
            // The diameter is what a drawing states.
            return TMarkValues{axis->GetText().trimmed(), 2 * axis->circleRadius, *axis->label.font};
        },
        [](CEntity& e, const TMarkEdits& edits) {
            auto* axis = dynamic_cast<CZhouXian*>(&e);
            if (!axis)
                return;
            if (edits.text)
                axis->SetText(*edits.text);
            // SetFont is given the address of the font inside edits, which is a local of
            // TMarkTab::Apply and ends with that call.
            if (edits.font)
                axis->SetFont(&*edits.font);
            // Undoes the doubling done on reading: a circle of radius 4 is shown as 8, and an
            // entered 10 is stored as radius 5.
            if (edits.number)
                axis->circleRadius = *edits.number * 0.5;
        },
    };
    return form;
}

const TMarkTabForm& ElevationLineForm()
{
    static const TMarkTabForm form{
        {"lblBiaoGaoLineText", QStringLiteral("标注内容："), QRect(16, 18, 80, 20), "edtBiaoGaoLineText",
         QRect(100, 16, 200, 22)},
        {"lblBiaoGaoLineHeight", QStringLiteral("三角高度："), QRect(16, 52, 80, 20), "edtBiaoGaoLineHeight",
         QRect(100, 50, 120, 22)},
        "btnBiaoGaofont",
        QStringLiteral("字体"),
        QRect(310, 15, 72, 24),
        QStringLiteral("提示：设置三角高度的正、负值可调整三角的方向"),
        [](const CEntity& e) -> std::optional<TMarkValues> {
            const auto* mark = As<CBiaoGaoLine>(e);
            if (!mark)
                return std::nullopt;
            // The height is passed on with its sign, since the hint tells the user that the sign
            // sets the triangle's direction; taking an absolute value here would lose it.
            return TMarkValues{mark->GetText().trimmed(), mark->triangleHeight, *mark->label.font};
        },
        [](CEntity& e, const TMarkEdits& edits) {
            auto* mark = dynamic_cast<CBiaoGaoLine*>(&e);
            if (!mark)
                return;
            if (edits.text)
                mark->SetText(*edits.text);
            if (edits.font)
                mark->SetFont(&*edits.font);
            if (edits.number)
                mark->triangleHeight = *edits.number;
        },
    };
    return form;
}

void RegisterMarkTab(int code, int page, const TMarkTabForm& (*form)())
{
    TPropertyTabProvider provider;
    provider.page = page;
    provider.activate = true;
    // The function pointer is captured, not the form, so a form is first created when a tab is
    // built and not at registration.
    provider.build = [form](QWidget* sheet, Tshuxingfm& dialog) {
        return std::unique_ptr<TPropertyTab>(std::make_unique<TMarkTab>(sheet, dialog, form()));
    };
    RegisterPropertyTab(code, std::move(provider));
}

}  // namespace

void RegisterMarkProperties()
{
    // The type code, the page and the form must belong together: a form for another class would
    // read nothing and write nothing, leaving the tab without effect.
    RegisterMarkTab(EtZBreakLine, PageZBreakLine, &LetteredLineForm);
    RegisterMarkTab(EtZhouXian, PageZhouXian, &AxisLineForm);
    RegisterMarkTab(EtBiaoGaoLine, PageBiaoGaoLine, &ElevationLineForm);
}

}  // namespace app
