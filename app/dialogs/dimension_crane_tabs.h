// The property dialog's tabs "标称线属性" (dimension line) and "塔吊属性"
// (tower crane). Both follow the dialog's rule: only the fields the user
// changed are written, in the tab's fixed order.
#pragma once

#include <memory>

class QWidget;
class TPropertyTab;
class Tshuxingfm;

std::unique_ptr<TPropertyTab> MakeDimensionPropertyTab(QWidget* sheet, Tshuxingfm& dialog);
std::unique_ptr<TPropertyTab> MakeCranePropertyTab(QWidget* sheet, Tshuxingfm& dialog);
