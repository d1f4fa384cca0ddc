/*
 * Joins Qt's font panel and a colour list in one dialog and turns the result back into a platform
 * font. The constructor loads both from the start font, ChosenFont reads both again, and
 * ChooseFont wraps the pair around a modal run. The start font is kept whole, and the family the
 * panel really showed is remembered beside it, so that what the user did not touch can be carried
 * over.
 */
#include "app/dialogs/font_dialog.h"

#include "app/dialogs/dialog_parts.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFontDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/dialogs/modal_runner.h"
#include "platform/colour.h"

namespace {

// Paired by index with BasicColors(), so both lists must keep the same order: entry 1 here names
// 0x000080 there.
const char* const kColorNames[16] = {"黑色", "褐红色", "绿色", "橄榄色", "深蓝色", "紫色", "深青色", "灰色",
                                     "银色", "红色", "酸橙色", "黄色", "蓝色", "紫红色", "水绿色", "白色"};

QIcon Swatch(platform::TColor colour)
{
    QPixmap pixmap(24, 12);
    pixmap.fill(platform::ToQColor(colour));
    QPainter painter(&pixmap);
    painter.setPen(Qt::black);
    // A one-pixel pen draws an outline one pixel larger than the given size, so 23 by 11 borders
    // the full 24 by 12 pixmap.
    painter.drawRect(0, 0, 23, 11);
    return QIcon(pixmap);
}

}  // namespace

const std::array<platform::TColor, 16>& TFontColorDialog::BasicColors()
{
    static const std::array<platform::TColor, 16> colours = {
        0x000000, 0x000080, 0x008000, 0x008080, 0x800000, 0x800080, 0x808000, 0x808080,
        0xC0C0C0, 0x0000FF, 0x00FF00, 0x00FFFF, 0xFF0000, 0xFF00FF, 0xFFFF00, 0xFFFFFF,
    };
    return colours;
}

TFontColorDialog::TFontColorDialog(const platform::FontValue& font, QWidget* parent) : QDialog(parent), start_(font)
{
    setWindowTitle(QStringLiteral("字体"));
    auto* layout = new QVBoxLayout(this);

    fontPanel_ = new QFontDialog(this);
    // A QFontDialog is a window of its own by default; as a plain widget it can sit in this
    // layout.
    fontPanel_->setWindowFlags(Qt::Widget);
    // The panel's own buttons would compete with the ones added below, and a native font dialog
    // could not be embedded.
    fontPanel_->setOptions(QFontDialog::NoButtons | QFontDialog::DontUseNativeDialog);
    fontPanel_->setCurrentFont(app::DialogFont(font));
    // A face this machine lacks shows as its substitute; unless the user
    // picks another family, the stored name stays.
    shownFamily_ = fontPanel_->currentFont().family();
    layout->addWidget(fontPanel_);

    auto* colourRow = new QHBoxLayout;
    auto* label = new QLabel(QStringLiteral("颜色："));
    cbbColor_ = new QComboBox;
    cbbColor_->setObjectName(QStringLiteral("cbbColor"));
    label->setBuddy(cbbColor_);
    const auto& basic = BasicColors();
    int current = -1;
    for (int i = 0; i < 16; ++i) {
        if (basic[size_t(i)] == font.color)
            current = i;
    }
    const bool custom = current < 0;
    // A colour such as 0x123456 matches no basic entry, so it goes in at index 0 and the sixteen
    // basics follow at 1 to 16. Each entry carries its colour as data, which spares ChosenFont any
    // index arithmetic.
    if (custom)
        cbbColor_->addItem(Swatch(font.color), QStringLiteral("自定义"), QVariant::fromValue<uint>(font.color));
    for (int i = 0; i < 16; ++i)
        cbbColor_->addItem(Swatch(basic[size_t(i)]), QString::fromUtf8(kColorNames[i]), QVariant::fromValue<uint>(basic[size_t(i)]));
    cbbColor_->setCurrentIndex(custom ? 0 : current);
    colourRow->addWidget(label);
    colourRow->addWidget(cbbColor_);
    colourRow->addStretch(1);
    layout->addLayout(colourRow);

    auto* buttons = new QDialogButtonBox;
    QPushButton* ok = buttons->addButton(QStringLiteral("确定"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("okbut"));
    ok->setDefault(true);
    QPushButton* cancel = buttons->addButton(QStringLiteral("取消"), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("cancelbut"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

platform::FontValue TFontColorDialog::ChosenFont() const
{
    platform::FontValue font = start_;
    const QFont chosen = fontPanel_->currentFont();
    app::TakeChosenFont(font, chosen, shownFamily_);
    font.color = platform::TColor(cbbColor_->currentData().toUInt());
    return font;
}

namespace app {

bool ChooseFont(platform::FontValue& font, QWidget* parent, const char* name)
{
    TFontColorDialog dialog(font, parent);
    dialog.setObjectName(QLatin1String(name));
    if (RunModal(dialog) != QDialog::Accepted)
        return false;
    font = dialog.ChosenFont();
    return true;
}

}  // namespace app
