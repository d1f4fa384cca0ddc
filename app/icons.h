// Our own icon set: one SVG per command, the program icon and the six tool
// cursors, drawn on a 22-unit grid and rendered at the size asked for.
#pragma once

#include <QCursor>
#include <QIcon>
#include <QPixmap>
#include <QString>

namespace app {

// True when the icon set holds ":/icons/<name>.svg".
bool HasIcon(const QString& name);
// The icon rendered to size x size pixels (transparent, empty when missing).
QPixmap IconPixmap(const QString& name, int size);
QIcon CommandIcon(const QString& name);

// Resource names of the tool cursors by id 1 to 6 ("Rotate", "addpoint",
// "movepoint", "delpoint", "LINKCUR", "FILLET").
QString CustomCursorName(int id);
// The cursor for an id: 0 the arrow, 1 to 6 ours (hot spot at the pointer's
// tip), anything else the arrow.
QCursor CustomCursor(int id);

}  // namespace app
