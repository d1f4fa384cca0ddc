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

}  // namespace platform
