/*
 * Turns the SVG files compiled into the program into pixmaps, icons and cursors. Both functions
 * that read the files register the resources first, so callers need no set-up call, and cursors
 * fall back to the arrow when no picture is found.
 */
#include "app/icons.h"

#include "platform/screen_cursor.h"

#include <QFile>
#include <QPainter>
#include <QSvgRenderer>

// Resources of a static library are registered by hand, once.
static void InitIconResources()
{
    // The static's initialiser runs once, however often this is called. The function stays outside
    // namespace app because Q_INIT_RESOURCE does not work inside a namespace.
    static const bool done = [] {
        Q_INIT_RESOURCE(icons);
        return true;
    }();
    (void)done;
}

namespace app {

namespace {

QString IconPath(const QString& name)
{
    return QStringLiteral(":/icons/") + name + QStringLiteral(".svg");
}

}  // namespace

bool HasIcon(const QString& name)
{
    InitIconResources();
    return !name.isEmpty() && QFile::exists(IconPath(name));
}

QPixmap IconPixmap(const QString& name, int size)
{
    InitIconResources();
    QPixmap pixmap(size, size);
    // A new pixmap's content is undefined; this also makes the result for a missing icon fully
    // transparent.
    pixmap.fill(Qt::transparent);
    QSvgRenderer renderer(IconPath(name));
    if (!renderer.isValid())
        return pixmap;
    QPainter painter(&pixmap);
    renderer.render(&painter, QRectF(0, 0, size, size));
    return pixmap;
}

QIcon CommandIcon(const QString& name)
{
    QIcon icon;
    for (int size : {16, 22, 32, 48})
        icon.addPixmap(IconPixmap(name, size));
    return icon;
}

QString CustomCursorName(int id)
{
    static const char* const names[] = {"Rotate", "addpoint", "movepoint", "delpoint", "LINKCUR", "FILLET"};
    // Id 1 gives names[0], "Rotate", and id 6 gives "FILLET"; 0 or 7 gives an empty name.
    return id >= 1 && id <= 6 ? QString::fromLatin1(names[id - 1]) : QString();
}

QCursor CustomCursor(int id)
{
    // The stock cursors of the select tool's hover and of panning.
    switch (id) {
    case platform::CursorSizeAll: return QCursor(Qt::SizeAllCursor);
    case platform::CursorCross: return QCursor(Qt::CrossCursor);
    case platform::CursorHandPoint: return QCursor(Qt::PointingHandCursor);
    default: break;
    }
    const QString name = CustomCursorName(id);
    if (name.isEmpty() || !HasIcon(QStringLiteral("cursor_") + name))
        return QCursor(Qt::ArrowCursor);
    // Every cursor is drawn with its tip at the top-left corner.
    return QCursor(IconPixmap(QStringLiteral("cursor_") + name, 32), 1, 1);
}

}  // namespace app
