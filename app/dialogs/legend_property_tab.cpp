/*
 * Builds the legend page of the property dialog and moves a legend's values between its widgets
 * and an entity. Show loads the fields, the working font and the two symbol lists; the buttons
 * then rearrange the lists or change the font in memory only. Each such change is marked on the
 * dialog against a widget, because lists and fonts have no text edit to speak for them. Apply asks
 * the dialog about those marks and sends just the marked parts to the model.
 */
#include "app/dialogs/legend_property_tab.h"

#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include "app/dialogs/dialog_parts.h"
#include "app/dialogs/font_dialog.h"
#include "app/dialogs/property_dialog.h"
#include "app/property_model.h"
#include "app/symbol_properties_legend.h"

namespace {

// Returns the texts from top to bottom, so the order the user arranged on screen is the order that
// gets stored.
QStringList Lines(const QListWidget* list)
{
    QStringList lines;
    for (int i = 0; i < list->count(); ++i)
        lines.append(list->item(i)->text());
    return lines;
}

class TLegendTab : public TPropertyTab {
public:
    TLegendTab(QWidget* sheet, Tshuxingfm& dialog) : dialog_(dialog)
    {
        app::AddLabel(sheet, QStringLiteral("Label31"), QStringLiteral("图例中未显示的图块："), QRect(6, 4, 150, 16));
        tukulist_ = new QListWidget(sheet);
        tukulist_->setObjectName(QStringLiteral("tukulist"));
        tukulist_->setGeometry(6, 22, 150, 130);
        app::AddLabel(sheet, QStringLiteral("Label32"), QStringLiteral("图例中已显示的图块："), QRect(238, 4, 150, 16));
        tulilist_ = new QListWidget(sheet);
        tulilist_->setObjectName(QStringLiteral("tulilist"));
        tulilist_->setGeometry(238, 22, 150, 130);

        add_ = Button(sheet, "addtulibut", u"加入", QRect(162, 30, 70, 24));
        less_ = Button(sheet, "lesstulibut", u"取出", QRect(162, 60, 70, 24));
        addAll_ = Button(sheet, "alladdtulibut", u"全部加入", QRect(162, 90, 70, 24));
        up_ = Button(sheet, "tulimoveupbut", u"上移", QRect(162, 120, 34, 24));
        down_ = Button(sheet, "tulimovedwbut", u"下移", QRect(198, 120, 34, 24));

        grawidthedit_ = Field(sheet, "Label33", u"图宽：", "grawidthedit", 6, 162);
        graheightedit_ = Field(sheet, "Label34", u"图高：", "graheightedit", 134, 162);
        colcountedit_ = Field(sheet, "Label35", u"列数：", "colcountedit", 262, 162);
        row_intervaledit_ = Field(sheet, "Label36", u"行距：", "row_intervaledit", 6, 192);
        tu_nameinvedit_ = Field(sheet, "Label37", u"图与名距：", "tu_nameinvedit", 134, 192);
        fontButton_ = app::AddButton(sheet, QStringLiteral("Tulifontbut"), QStringLiteral("字体"),
                                     QRect(300, 190, 72, 24));

        // Follows the creation of all the edits, since the dialog is given only the sheet to work
        // from.
        dialog.TrackEdits(sheet);
        // The handlers capture this tab, while the connections are bound to the dialog and the
        // buttons. The tab therefore has to stay alive for as long as a click can arrive.
        QObject::connect(add_, &QPushButton::clicked, &dialog, [this] { Move(tukulist_, tulilist_); });
        QObject::connect(less_, &QPushButton::clicked, &dialog, [this] { Move(tulilist_, tukulist_); });
        QObject::connect(addAll_, &QPushButton::clicked, &dialog, [this] {
            while (tukulist_->count() > 0)
                tulilist_->addItem(tukulist_->takeItem(0));
            ListsChanged();
        });
        QObject::connect(up_, &QPushButton::clicked, &dialog, [this] { Swap(-1); });
        QObject::connect(down_, &QPushButton::clicked, &dialog, [this] { Swap(1); });
        QObject::connect(fontButton_, &QPushButton::clicked, &dialog, [this] {
            // The font dialog's own font is the working font.
            if (app::ChooseFont(font_, &dialog_))
                dialog_.MarkEdited(fontButton_);
        });
    }

    void Show(const CEntity& first) override
    {
        const std::optional<app::TLegendValues> values = app::ReadLegendValues(first);
        // An entity without legend values leaves the fields blank or as built and both lists
        // empty.
        if (!values)
            return;
        grawidthedit_->setText(app::PlainNumberText(values->symbolWidth));
        graheightedit_->setText(app::PlainNumberText(values->symbolHeight));
        colcountedit_->setText(QString::number(values->columnCount));
        row_intervaledit_->setText(app::PlainNumberText(values->rowSpacing));
        tu_nameinvedit_->setText(app::PlainNumberText(values->nameGap));
        font_ = values->font;
        // addItems appends, so a second Show on the same tab would list every symbol twice.
        tukulist_->addItems(values->hidden);
        tulilist_->addItems(values->shown);
    }

    // The column count gets the Count rule, as Apply turns it into an int; the sizes and distances
    // are ordinary numbers.
    std::vector<TCheckedField> CheckedFields() const override
    {
        return {{grawidthedit_, app::TFieldRule::Number},
                {graheightedit_, app::TFieldRule::Number},
                {colcountedit_, app::TFieldRule::Count},
                {row_intervaledit_, app::TFieldRule::Number},
                {tu_nameinvedit_, app::TFieldRule::Number}};
    }

    void Apply(CEntity& entity) const override
    {
        app::TLegendEdits edits;
        auto number = [this](QLineEdit* edit, std::optional<double>& out) { dialog_.TakeEditedNumber(edit, out); };
        number(grawidthedit_, edits.symbolWidth);
        number(graheightedit_, edits.symbolHeight);
        number(row_intervaledit_, edits.rowSpacing);
        number(tu_nameinvedit_, edits.nameGap);
        // The cast to int would drop a fraction, so this step leans on the Count rule from
        // CheckedFields.
        if (dialog_.IsEdited(colcountedit_))
            edits.columnCount = int(app::FieldValue(colcountedit_->text()));
        if (dialog_.IsEdited(fontButton_))
            edits.font = font_;
        // One mark covers both lists, because moving a symbol changes both. They are sent
        // together, so that a symbol taken from one is not missing from the other.
        if (dialog_.IsEdited(tulilist_)) {
            edits.hidden = Lines(tukulist_);
            edits.shown = Lines(tulilist_);
        }
        app::ApplyLegendEdits(entity, edits);
    }

private:
    static QPushButton* Button(QWidget* sheet, const char* name, const char16_t* text, const QRect& geometry)
    {
        QPushButton* button =
            app::AddButton(sheet, QString::fromLatin1(name), QString::fromUtf16(text), geometry);
        button->setToolTip(QString::fromUtf16(text));
        return button;
    }

    // Label and edit sit 2 apart: x = 262 gives a label from 262 to 326 and an edit from 328 to
    // 382, inside the 388 where the right-hand list ends.
    static QLineEdit* Field(QWidget* sheet, const char* labelName, const char16_t* label, const char* name, int x,
                            int y)
    {
        app::AddLabel(sheet, QString::fromLatin1(labelName), QString::fromUtf16(label), QRect(x, y + 3, 64, 16));
        return app::AddEdit(sheet, QString::fromLatin1(name), QRect(x + 66, y, 54, 21));
    }

    // The shown list carries the mark whichever list was changed; Apply tests this same widget.
    void ListsChanged() { dialog_.MarkEdited(tulilist_); }

    // The selected line of `from` to the end of `to`.
    void Move(QListWidget* from, QListWidget* to)
    {
        const int row = from->currentRow();
        // A list can have a current line that is not selected. Requiring both keeps a button from
        // moving a line the user does not see highlighted.
        if (row < 0 || !from->item(row) || !from->item(row)->isSelected())
            return;
        // takeItem releases the item from its list and addItem gives it to the other, so the same
        // item moves over without a copy.
        to->addItem(from->takeItem(row));
        ListsChanged();
    }

    // The selected shown line with its neighbour above (-1) or below (1).
    void Swap(int step)
    {
        const int row = tulilist_->currentRow();
        if (row < 0 || !tulilist_->item(row)->isSelected())
            return;
        const int other = row + step;
        // The first line cannot go up nor the last one down: in a list of three, row 2 with step 1
        // gives 3, which equals the count.
        if (other < 0 || other >= tulilist_->count())
            return;
        // Taking the line out first makes the target index right in both directions. In A, B, C
        // with row 1 and step 1, the list becomes A, C and inserting at 2 gives A, C, B; step -1
        // inserts at 0 and gives B, A, C.
        QListWidgetItem* item = tulilist_->takeItem(row);
        tulilist_->insertItem(other, item);
        // Puts the selection back on the moved line, so repeated clicks carry it further.
        tulilist_->setCurrentRow(other);
        ListsChanged();
    }

    // A reference, so the dialog has to outlive the tab.
    Tshuxingfm& dialog_;
    QListWidget* tukulist_ = nullptr;
    QListWidget* tulilist_ = nullptr;
    QPushButton* add_ = nullptr;
    QPushButton* less_ = nullptr;
    QPushButton* addAll_ = nullptr;
    QPushButton* up_ = nullptr;
    QPushButton* down_ = nullptr;
    QLineEdit* grawidthedit_ = nullptr;
    QLineEdit* graheightedit_ = nullptr;
    QLineEdit* colcountedit_ = nullptr;
    QLineEdit* row_intervaledit_ = nullptr;
    QLineEdit* tu_nameinvedit_ = nullptr;
    QPushButton* fontButton_ = nullptr;
    // Loaded by Show and changed by the font button, so reopening the font dialog starts from the
    // latest choice. Apply uses it only when the button is marked.
    platform::FontValue font_;
};

}  // namespace

std::unique_ptr<TPropertyTab> MakeLegendPropertyTab(QWidget* sheet, Tshuxingfm& dialog)
{
    return std::make_unique<TLegendTab>(sheet, dialog);
}
