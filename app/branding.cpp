/*
 * Supplies the product name and telephone line from the branding file or from built-in texts. Each
 * getter tests for the file and then has BrandingValue load it again for a single value, so there
 * is no cache to refresh after an edit.
 */
#include "app/branding.h"

#include <QFileInfo>

#include "platform/data_folder.h"
#include "support/ini_file.h"
#include "support/program_version.h"

namespace app {

namespace {

QString BrandingValue(const QString& section, const QString& key)
{
    support::IniFile ini;
    ini.Load(BrandingFilePath());
    return ini.ReadString(section, key);
}

}  // namespace

QString BrandingFilePath()
{
    return platform::DataPath(QStringLiteral("kvsoftname.ini"));
}

bool HasBrandingFile()
{
    return QFileInfo(BrandingFilePath()).isFile();
}

QString BuiltInProductTitle()
{
    return QStringLiteral("施工平面图绘图软件");
}

QString BuiltInTelephone()
{
    return QStringLiteral("技术支持：见帮助文件");
}

QString BrandedProductName()
{
    // The file's presence decides, not the key's: a branding file with only a TEL section does not
    // bring back the built-in title.
    return HasBrandingFile() ? BrandingValue(QStringLiteral("softname"), QStringLiteral("name")) : BuiltInProductTitle();
}

QString ProductTitle()
{
    return BrandedProductName();
}

QString BrandedTelephone()
{
    return HasBrandingFile() ? BrandingValue(QStringLiteral("TEL"), QStringLiteral("tel")) : BuiltInTelephone();
}

QString ProductHomePage()
{
    // The project has no home page of its own yet; the About box then
    // hides its web button.
    return QString();
}

QString VersionLine()
{
    return QStringLiteral("版本号：") + QString::fromLatin1(support::kProgramVersion);
}

}  // namespace app
