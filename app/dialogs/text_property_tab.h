// The "文本属性" tab of the property dialog: the text, its alignment,
// single-line display, scaling with the drawing and the font.
#pragma once

#include <memory>

class QWidget;
class TPropertyTab;
class Tshuxingfm;

std::unique_ptr<TPropertyTab> MakeTextPropertyTab(QWidget* sheet, Tshuxingfm& dialog);
