// "字体": the one font dialog behind every font button (style bar, property
// dialog, table editor). Besides face, size and style it picks the text
// colour from the sixteen basic colours; a colour outside them is offered
// first as "自定义".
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

// Runs the dialog through the modal seam under the object name of the
// form's font dialog; true on OK with the font, colour included, written.
// A cancelled dialog leaves the font as it was.
bool ChooseFont(platform::FontValue& font, QWidget* parent, const char* name = "fontdlg");

}  // namespace app
