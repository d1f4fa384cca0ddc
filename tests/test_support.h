// Small helpers shared by the tests of every layer.
#pragma once

#include <QByteArray>
#include <QString>

#include "platform/font_value.h"

namespace testsupport {

// Hex dump "01 00 ff" of bytes, for readable byte-for-byte comparisons.
QString HexBytes(const QByteArray& bytes);

// Bytes from a hex text such as "01 00 00 00 41 00"; blanks are ignored.
QByteArray BytesFromHex(const char* hex);

// The font most texts of the tests are set in: 宋体, 12 pt.
platform::FontValue SongFont12();

}  // namespace testsupport
