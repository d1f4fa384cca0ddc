#include "platform/data_folder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QUuid>

#include <mutex>
#include <optional>

namespace platform {

namespace {

QString Clean(const QString& path)
{
    return QDir::cleanPath(QDir::fromNativeSeparators(path));
}

bool CopyTree(const QString& from, const QString& to)
{
    if (!QDir().mkpath(to))
        return false;
    bool ok = true;
    const QDir source(from);
    for (const QFileInfo& entry : source.entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden)) {
        const QString target = to + QLatin1Char('/') + entry.fileName();
        if (entry.isDir())
            ok &= CopyTree(entry.filePath(), target);
        else if (!QFileInfo::exists(target))
            ok &= QFile::copy(entry.filePath(), target);
    }
    return ok;
}

// Missing counts as empty.
bool IsEmptyFolder(const QString& folder)
{
    const QFileInfo info(folder);
    if (!info.exists())
        return true;
    return info.isDir() && QDir(folder).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
}

bool IsLibraryFolderName(const QString& name)
{
    return name == QStringLiteral("平面图库") || name == QStringLiteral("填充图库");
}

std::mutex folderMutex;
std::optional<QString> chosenFolder;

}  // namespace

QString AutosaveFolderName()
{
    return QStringLiteral("自动保存文件");
}

QStringList DataFolderNames()
{
    return {AutosaveFolderName(), QStringLiteral("平面图库"), QStringLiteral("填充图库"), QStringLiteral("平面图示例"),
            QStringLiteral("help")};
}

QStringList DataFileNames()
{
    return {QStringLiteral("kvsoftname.ini"), QStringLiteral("KvStart.jpg"), QStringLiteral("kvpmtIniFile.INI")};
}

bool IsWritableFolder(const QString& folder)
{
    if (!QFileInfo(folder).isDir())
        return false;
    const QString probe = folder + QStringLiteral("/.write-probe-") + QUuid::createUuid().toString(QUuid::Id128);
    QFile file(probe);
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return false;
    file.close();
    file.remove();
    return true;
}

bool FillDataFolder(const QString& shipped, const QString& target)
{
    if (!QDir().mkpath(target))
        return false;
    bool ok = true;
    for (const QString& name : DataFolderNames()) {
        const QString from = shipped + QLatin1Char('/') + name;
        const QString to = target + QLatin1Char('/') + name;
        if (!QFileInfo(from).isDir())
            continue;
        // Another run's autosaves are not this folder's.
        if (name == AutosaveFolderName()) {
            ok &= QDir().mkpath(to);
            continue;
        }
        // A library is its index and its category files together: one the
        // user has, even without its index, is never added to.
        if (IsLibraryFolderName(name) && !IsEmptyFolder(to))
            continue;
        ok &= CopyTree(from, to);
    }
    for (const QString& name : DataFileNames()) {
        const QString from = shipped + QLatin1Char('/') + name;
        const QString to = target + QLatin1Char('/') + name;
        if (QFileInfo(from).isFile() && !QFileInfo::exists(to))
            ok &= QFile::copy(from, to);
    }
    return ok;
}

QString ChooseDataFolder(const QString& overridePath, const QString& programFolder, const QString& userFolder)
{
    const QString program = Clean(programFolder);
    if (!overridePath.isEmpty()) {
        const QString path = Clean(overridePath);
        // Seeded as the user's folder is: a fresh one starts with the
        // starter libraries and the samples.
        if (path != program && !programFolder.isEmpty())
            FillDataFolder(program, path);
        else
            QDir().mkpath(path);
        return path;
    }
    if (IsWritableFolder(program))
        return program;
    const QString user = Clean(userFolder);
    // A partial copy still leaves a usable folder; what is missing is
    // missing in the shipped copy's sense too.
    FillDataFolder(program, user);
    return user;
}

QString DataFolder()
{
    std::lock_guard lock(folderMutex);
    if (!chosenFolder) {
        const QString overridePath = qEnvironmentVariable(kDataFolderVariable);
        QString user = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
        if (user.isEmpty())
            user = QDir::homePath() + QStringLiteral("/.local/share/") + QCoreApplication::applicationName();
        chosenFolder = ChooseDataFolder(overridePath, QCoreApplication::applicationDirPath(), user);
    }
    return *chosenFolder;
}

QString DataPath(const QString& name)
{
    return DataFolder() + QLatin1Char('/') + name;
}

void ForgetDataFolder()
{
    std::lock_guard lock(folderMutex);
    chosenFolder.reset();
}

}  // namespace platform
