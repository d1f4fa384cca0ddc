#include "app/dialogs/text_property_tab.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QEvent>
#include <QGroupBox>
#include <QPlainTextEdit>
#include <QPushButton>

#include "app/dialogs/dialog_parts.h"
#include "app/dialogs/font_dialog.h"
#include "app/dialogs/property_dialog.h"

namespace {

// The memo's lines, empty ones included; a trailing line break (Enter
// pressed before 确定) ends the last line and adds no empty one.
QStringList MemoLines(QString text)
{
    if (text.isEmpty())
        return {};
    if (text.endsWith(QLatin1Char('\n')))
        text.chop(1);
    return text.split(QLatin1Char('\n'));
}

// The memo's text for a text's lines, which MemoLines gives back: an empty
// last line of the text's own takes a line break of its own, or an edit
// elsewhere in the memo would drop it.
QString MemoText(const QStringList& lines)
{
    QString text = lines.join(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.back().isEmpty())
        text += QLatin1Char('\n');
    return text;
}

class TTextTab : public QObject, public TPropertyTab {
public:
    TTextTab(QWidget* sheet, Tshuxingfm& dialog) : dialog_(dialog)
    {
        auto* textGroup = new QGroupBox(QStringLiteral("文本内容"), sheet);
        textGroup->setObjectName(QStringLiteral("GroupBox2"));
        textGroup->setGeometry(4, 2, 388, 130);
        memo_ = new QPlainTextEdit(textGroup);
        memo_->setObjectName(QStringLiteral("memomtext"));
        memo_->setGeometry(8, 18, 372, 104);
        memo_->installEventFilter(this);
        // Tab moves on to the next control, as everywhere in the dialog.
        memo_->setTabChangesFocus(true);

        positionButtons_ = app::AddRadioGroup(
            sheet, QStringLiteral("rgpposition"), QString(), QRect(4, 138, 200, 40),
            {QStringLiteral("居左"), QStringLiteral("居中"), QStringLiteral("居右")},
            [](int i) { return QRect(10 + 62 * i, 12, 58, 20); }, &position_);
        chkmode_ = app::AddCheckBox(sheet, QStringLiteral("chkmode"), QStringLiteral("单行显示"), QRect(214, 142, 90, 18));
        chkPrintscale_ = app::AddCheckBox(sheet, QStringLiteral("chkPrintscale"), QStringLiteral("随比例尺缩放"),
                                          QRect(214, 164, 110, 18));
        fontButton_ = app::AddButton(sheet, QStringLiteral("mtextfontbut"), QStringLiteral("字体"),
                                     QRect(316, 142, 72, 24));

        dialog.TrackEdits(sheet);
        dialog.MarkEditedOnClick(positionButtons_, position_);
        QObject::connect(fontButton_, &QPushButton::clicked, &dialog, [this] {
            // The font dialog's own font is the working font.
            if (app::ChooseFont(font_, &dialog_))
                dialog_.MarkEdited(fontButton_);
        });
    }

    void Show(const CEntity& first) override
    {
        const std::optional<app::TTextValues> values = app::ReadTextValues(first);
        if (!values)
            return;
        memo_->setPlainText(MemoText(values->lines));
        if (QAbstractButton* button = positionButtons_->button(values->alignment))
            button->setChecked(true);
        chkmode_->setChecked(values->singleLine);
        font_ = values->font;
        memo_->selectAll();
        if (values->slanted) {
            position_->hide();
            chkmode_->hide();
        }
        chkPrintscale_->setChecked(values->scaleWithDrawing);
    }

    void Apply(CEntity& entity) const override
    {
        app::TTextEdits edits;
        if (dialog_.IsEdited(memo_))
            edits.lines = MemoLines(memo_->toPlainText());
        if (!position_->isHidden() && dialog_.IsEdited(position_))
            edits.alignment = positionButtons_->checkedId();
        if (!chkmode_->isHidden() && dialog_.IsEdited(chkmode_))
            edits.singleLine = chkmode_->isChecked();
        if (dialog_.IsEdited(fontButton_))
            edits.font = font_;
        dialog_.TakeEditedCheck(chkPrintscale_, edits.scaleWithDrawing);
        app::ApplyTextEdits(entity, edits);
    }

    QWidget* TypingField() const override { return memo_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // memomtextEnter: an empty memo is selected whole on entry.
        if (watched == memo_ && event->type() == QEvent::FocusIn && memo_->toPlainText().trimmed().isEmpty())
            memo_->selectAll();
        return false;
    }

private:
    Tshuxingfm& dialog_;
    QPlainTextEdit* memo_ = nullptr;
    QGroupBox* position_ = nullptr;
    QButtonGroup* positionButtons_ = nullptr;
    QCheckBox* chkmode_ = nullptr;
    QCheckBox* chkPrintscale_ = nullptr;
    QPushButton* fontButton_ = nullptr;
    platform::FontValue font_;
};

}  // namespace

std::unique_ptr<TPropertyTab> MakeTextPropertyTab(QWidget* sheet, Tshuxingfm& dialog)
{
    return std::make_unique<TTextTab>(sheet, dialog);
}
