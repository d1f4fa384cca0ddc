// The "图例属性" tab of the property dialog: the legend's hidden and shown
// symbols in two lists with buttons to move them, the grid sizes and the
// font of the names.
#pragma once

#include <memory>

class QWidget;
class TPropertyTab;
class Tshuxingfm;

std::unique_ptr<TPropertyTab> MakeLegendPropertyTab(QWidget* sheet, Tshuxingfm& dialog);
