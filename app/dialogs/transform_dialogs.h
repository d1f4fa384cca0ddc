// One call per parameter dialog, for the shell's tool host: each builds its
// dialog, runs it modally once and destroys it. True on OK with the values
// written; on Cancel the caller's values are untouched.
#pragma once

#include <QString>

#include "geometry/position.h"

class QWidget;

namespace app {

// Linear array: offset and copy count (0 to 100). An empty caption keeps the
// dialog's own ("移动图元"); the translate-copy command passes "平移复制".
bool RunMoveDialog(TPosition2D& offset, int& count, const QString& caption, QWidget* parent = nullptr);
// Polar array: angle in radians (counter-clockwise) and copy count.
bool RunRotateDialog(double& angle, int& count, QWidget* parent = nullptr);
// Scale factors in x and y.
bool RunScaleDialog(double& xFactor, double& yFactor, QWidget* parent = nullptr);

// The translate-copy command's caption for the move dialog.
QString TranslateCopyCaption();  // "平移复制"

}  // namespace app
