#include "app/dialogs/text_property_tab.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QEvent>
#include <QGroupBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>

#include "app/dialogs/dialog_parts.h"
#include "app/dialogs/property_dialog.h"

namespace {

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

        position_ = new QGroupBox(sheet);
        position_->setObjectName(QStringLiteral("rgpposition"));
        position_->setGeometry(4, 138, 200, 40);
        positionButtons_ = new QButtonGroup(position_);
        const char16_t* captions[3] = {u"居左", u"居中", u"居右"};
        for (int i = 0; i < 3; ++i) {
            auto* radio = new QRadioButton(QString::fromUtf16(captions[i]), position_);
            radio->setObjectName(QStringLiteral("rgpposition%1").arg(i));
            radio->setGeometry(10 + 62 * i, 12, 58, 20);
            positionButtons_->addButton(radio, i);
        }
        chkmode_ = new QCheckBox(QStringLiteral("单行显示"), sheet);
        chkmode_->setObjectName(QStringLiteral("chkmode"));
        chkmode_->setGeometry(214, 142, 90, 18);
        chkPrintscale_ = new QCheckBox(QStringLiteral("随比例尺缩放"), sheet);
        chkPrintscale_->setObjectName(QStringLiteral("chkPrintscale"));
        chkPrintscale_->setGeometry(214, 164, 110, 18);
        fontButton_ = app::AddButton(sheet, QStringLiteral("mtextfontbut"), QStringLiteral("字体"),
                                     QRect(316, 142, 72, 24));

        dialog.TrackEdits(sheet);
        QObject::connect(positionButtons_, &QButtonGroup::idClicked, &dialog,
                         [this](int) { dialog_.MarkEdited(position_); });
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
        memo_->setPlainText(values->lines.join(QLatin1Char('\n')));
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
        if (dialog_.IsEdited(memo_)) {
            const QString text = memo_->toPlainText();
            edits.lines = text.isEmpty() ? QStringList() : text.split(QLatin1Char('\n'));
        }
        if (!position_->isHidden() && dialog_.IsEdited(position_))
            edits.alignment = positionButtons_->checkedId();
        if (!chkmode_->isHidden() && dialog_.IsEdited(chkmode_))
            edits.singleLine = chkmode_->isChecked();
        if (dialog_.IsEdited(fontButton_))
            edits.font = font_;
        if (dialog_.IsEdited(chkPrintscale_))
            edits.scaleWithDrawing = chkPrintscale_->isChecked();
        app::ApplyTextEdits(entity, edits);
    }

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
