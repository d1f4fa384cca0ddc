// "字体": the font dialog of the style bar. Besides face, size and style it
// picks the text colour from the sixteen basic colours, as the platform's
// font dialog with effects did; a colour outside them is offered first as
// "自定义".
#pragma once

#include <QDialog>

#include <array>

#include "platform/font_value.h"

class QComboBox;
class QFontDialog;

class TFontColorDialog : public QDialog {
    Q_OBJECT

public:
    explicit TFontColorDialog(const platform::FontValue& font, QWidget* parent = nullptr);

    // The font as chosen (colour included); the start font's other fields
    // (charset, pitch, orientation, a face this machine lacks) are kept.
    platform::FontValue ChosenFont() const;

    QFontDialog* FontPanel() const { return fontPanel_; }
    QComboBox* ColorList() const { return cbbColor_; }

    // The sixteen colours of the list, 0x00BBGGRR, in list order.
    static const std::array<platform::TColor, 16>& BasicColors();

private:
    platform::FontValue start_;
    QString shownFamily_;
    QFontDialog* fontPanel_ = nullptr;
    QComboBox* cbbColor_ = nullptr;
};

namespace app {

// Runs the dialog through the modal seam; true on OK with the font written.
bool ChooseFontAndColor(platform::FontValue& font, QWidget* parent);

}  // namespace app
