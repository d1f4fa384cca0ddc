// The program's identity: the optional branding file "kvsoftname.ini" in
// the data folder replaces the product title and the telephone line and
// blanks the home page. The file is read afresh by every call.
#pragma once

#include <QString>

namespace app {

QString BrandingFilePath();
bool HasBrandingFile();
// The branding file's "softname"/"name" (empty when missing), else ours.
QString BrandedProductName();
QString ProductTitle();
// The branding file's "TEL"/"tel" (empty when missing), else ours.
QString BrandedTelephone();
// Empty with a branding file, else our home page (none yet: empty).
QString ProductHomePage();

// Built-in texts.
QString BuiltInProductTitle();
QString BuiltInTelephone();

// "版本号：" and the program's version.
QString VersionLine();

}  // namespace app
