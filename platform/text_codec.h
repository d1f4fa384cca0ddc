// Code page 936 (GBK) conversions for the narrow texts of stored records,
// independent of the locale.
#pragma once

#include <QByteArray>
#include <QString>

namespace platform {

// Characters GBK cannot hold become '?', as the system conversion did.
QByteArray ToCodePage936(const QString& text);
// Every byte is converted (embedded NULs included); undecodable bytes
// become U+FFFD.
QString FromCodePage936(const QByteArray& bytes);

// The Windows code page of a font character set: DEFAULT and unknown sets
// are this program's 936, SYMBOL is 0 (bytes taken as Latin-1).
int CodePageOfCharSet(int charSet);
// Bytes in a Windows code page (936 included); undecodable bytes become U+FFFD.
QString FromCodePage(const QByteArray& bytes, int codePage);
// Whether the byte starts a two-byte character in that code page.
bool IsLeadByte(int codePage, unsigned char c);

}  // namespace platform
