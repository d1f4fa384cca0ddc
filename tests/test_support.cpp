/*
 * Turns bytes into spaced hex text and back, and builds a sample font; the helpers share no state.
 */
#include "test_support.h"

namespace testsupport {

QString HexBytes(const QByteArray& bytes)
{
    return QString::fromLatin1(bytes.toHex(' '));
}

QByteArray BytesFromHex(const char* hex)
{
    QByteArray compact;
    // Needs a non-null, zero-terminated string; "01 00,41" is packed to "010041" and gives three
    // bytes.
    for (const char* p = hex; *p; ++p)
        if (*p != ' ' && *p != '\n' && *p != ',')
            compact.append(*p);
    return QByteArray::fromHex(compact);
}

platform::FontValue SongFont12()
{
    platform::FontValue font;
    font.name = QStringLiteral("宋体");
    font.SetSize(12);
    return font;
}

}  // namespace testsupport
