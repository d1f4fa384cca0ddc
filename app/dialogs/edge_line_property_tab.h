// The "边缘线属性" tab of the property dialog: the edge line's ticks and end
// rectangles.
#pragma once

#include <memory>

class QWidget;
class TPropertyTab;
class Tshuxingfm;

std::unique_ptr<TPropertyTab> MakeEdgeLinePropertyTab(QWidget* sheet, Tshuxingfm& dialog);
