/*
 * Picks the folder the process keeps its data in and fills it from the shipped copy, leaving what
 * is already there. DataFolder() passes the candidates to ChooseDataFolder, which calls
 * FillDataFolder for a folder other than the program's own; that copies through CopyTree and
 * CopyFile. The choice, its copy failures and the shipped override share one mutex. The choice is
 * kept until ForgetDataFolder(), so an override set later has no effect before that call.
 */
#include "platform/data_folder.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QUuid>

#include <mutex>
#include <optional>
#include <utility>

#include "platform/binary_file.h"

namespace platform {

namespace {

QString Clean(const QString& path)
{
    return QDir::cleanPath(QDir::fromNativeSeparators(path));
}

// Written beside the target and renamed: a copy cut short by a full disk
// leaves no file that looks like the shipped one.
bool CopyFile(const QString& from, const QString& to)
{
    QFile source(from);
    if (!source.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = source.readAll();
    // A read error or a size other than the file's is a failure, so a partly read source is never
    // written out as a copy.
    if (source.error() != QFileDevice::NoError || bytes.size() != source.size())
        return false;
    return WriteFileAtomically(to, bytes);
}

// Merges one folder into another. A failure is recorded and the walk goes on, so one bad file
// doesn't stop its siblings. Files already in the target are skipped, which lets a later run
// finish.
bool CopyTree(const QString& from, const QString& to, QStringList* failed)
{
    if (!QDir().mkpath(to)) {
        if (failed)
            failed->append(to);
        return false;
    }
    bool ok = true;
    const QDir source(from);
    for (const QFileInfo& entry : source.entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden)) {
        const QString target = to + QLatin1Char('/') + entry.fileName();
        if (entry.isDir()) {
            ok &= CopyTree(entry.filePath(), target, failed);
        } else if (!QFileInfo::exists(target) && !CopyFile(entry.filePath(), target)) {
            ok = false;
            if (failed)
                failed->append(target);
        }
    }
    return ok;
}

// Paths are relative to the folder, so a name found in one tree can be looked up in the other.
QStringList TreeEntries(const QString& folder, QDir::Filters kinds)
{
    QStringList entries;
    QDirIterator it(folder, kinds | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
    const QDir root(folder);
    while (it.hasNext())
        entries << root.relativeFilePath(it.next());
    return entries;
}

// Sizes are compared first, then 64 KB at a time, so a large file is never held whole. A file that
// can't be opened counts as different.
bool SameBytes(const QString& a, const QString& b)
{
    QFile first(a);
    QFile second(b);
    if (first.size() != second.size() || !first.open(QIODevice::ReadOnly) || !second.open(QIODevice::ReadOnly))
        return false;
    constexpr qint64 kChunk = 1 << 16;
    while (!first.atEnd()) {
        const QByteArray x = first.read(kChunk);
        // An empty read before the end means a read error; without this test two failed reads
        // would pass as equal.
        if (x.isEmpty() || x != second.read(kChunk))
            return false;
    }
    return second.atEnd();
}

// A library folder the shipped one can be copied into: missing or empty,
// or holding only shipped files, each at its place and byte for byte (a
// start that ran out of disk). Checked only when something is missing, so
// a complete library costs its names, never its bytes.
bool LibraryTakesShippedFiles(const QString& from, const QString& to)
{
    const QStringList shipped = TreeEntries(from, QDir::Files);
    bool complete = true;
    for (const QString& name : shipped)
        complete &= QFileInfo::exists(to + QLatin1Char('/') + name);
    if (complete)
        return false;
    // Walks what the target holds, not what was shipped: missing files don't count against it, but
    // one extra file or folder does. An empty or missing target has no entries and passes.
    for (const QString& name : TreeEntries(to, QDir::Files | QDir::Dirs | QDir::System)) {
        const QFileInfo have(to + QLatin1Char('/') + name);
        const QFileInfo ours(from + QLatin1Char('/') + name);
        if (have.isDir() ? !ours.isDir() : !ours.isFile() || !SameBytes(have.filePath(), ours.filePath()))
            return false;
    }
    return true;
}

bool IsLibraryFolderName(const QString& name)
{
    return name == QStringLiteral("平面图库") || name == QStringLiteral("填充图库");
}

// Guards the three variables below. It isn't recursive, so code holding it must not call
// DataFolder().
std::mutex folderMutex;
std::optional<QString> chosenFolder;
QStringList copyFailures;
QString shippedOverride;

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
    // The random name keeps two processes probing at once apart, and NewOnly makes the open fail
    // rather than truncate an existing file.
    const QString probe = folder + QStringLiteral("/.write-probe-") + QUuid::createUuid().toString(QUuid::Id128);
    QFile file(probe);
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return false;
    file.close();
    file.remove();
    return true;
}

// Works from fixed lists of names, so anything else in the shipped folder is ignored. A listed
// entry that wasn't shipped is skipped without counting as a failure.
bool FillDataFolder(const QString& shipped, const QString& target, QStringList* failed)
{
    if (!QDir().mkpath(target)) {
        if (failed)
            failed->append(target);
        return false;
    }
    bool ok = true;
    for (const QString& name : DataFolderNames()) {
        const QString from = shipped + QLatin1Char('/') + name;
        const QString to = target + QLatin1Char('/') + name;
        if (!QFileInfo(from).isDir())
            continue;
        // Another run's autosaves are not this folder's.
        if (name == AutosaveFolderName()) {
            if (!QDir().mkpath(to)) {
                ok = false;
                if (failed)
                    failed->append(to);
            }
            continue;
        }
        // A library of the user's, even without its index, is never added to.
        if (IsLibraryFolderName(name) && QFileInfo::exists(to) && !LibraryTakesShippedFiles(from, to))
            continue;
        // Folders other than libraries are merged file by file: at the next fill a deleted sample
        // comes back, a changed one stays.
        ok &= CopyTree(from, to, failed);
    }
    for (const QString& name : DataFileNames()) {
        const QString from = shipped + QLatin1Char('/') + name;
        const QString to = target + QLatin1Char('/') + name;
        if (QFileInfo(from).isFile() && !QFileInfo::exists(to) && !CopyFile(from, to)) {
            ok = false;
            if (failed)
                failed->append(to);
        }
    }
    return ok;
}

QString ChooseDataFolder(const QString& overridePath, const QString& programFolder, const QString& userFolder,
                         QStringList* failed)
{
    const QString program = Clean(programFolder);
    // An override wins even when it can't be written to: there is no probe and no fallback.
    if (!overridePath.isEmpty()) {
        const QString path = Clean(overridePath);
        // Seeded as the user's folder is: a fresh one starts with the
        // starter libraries and the samples.
        if (path != program && !programFolder.isEmpty())
            FillDataFolder(program, path, failed);
        else
            QDir().mkpath(path);
        return path;
    }
    if (IsWritableFolder(program))
        return program;
    const QString user = Clean(userFolder);
    // A partial copy still leaves a usable folder; what is missing is
    // completed at a later start, and reported at this one.
    FillDataFolder(program, user, failed);
    return user;
}

QString DataFolder()
{
    // Held through the whole copy, so a second thread waits for the filled folder instead of
    // starting its own fill.
    std::lock_guard lock(folderMutex);
    if (!chosenFolder) {
        const QString overridePath = qEnvironmentVariable(kDataFolderVariable);
        QString user = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
        if (user.isEmpty())
            user = QDir::homePath() + QStringLiteral("/.local/share/") + QCoreApplication::applicationName();
        const QString shipped = shippedOverride.isEmpty() ? QCoreApplication::applicationDirPath() : shippedOverride;
        copyFailures.clear();
        chosenFolder = ChooseDataFolder(overridePath, shipped, user, &copyFailures);
    }
    return *chosenFolder;
}

QStringList DataFolderCopyFailures()
{
    // Called before the lock is taken, as it locks the same mutex. It makes sure the choice, and
    // with it the failure list, has been made.
    DataFolder();
    std::lock_guard lock(folderMutex);
    return copyFailures;
}

QString DataPath(const QString& name)
{
    return DataFolder() + QLatin1Char('/') + name;
}

void ForgetDataFolder()
{
    std::lock_guard lock(folderMutex);
    chosenFolder.reset();
    copyFailures.clear();
}

// Keeps the value it replaces, so nested objects restore correctly when destroyed in reverse
// order.
ScopedShippedDataFolder::ScopedShippedDataFolder(const QString& shipped)
{
    std::lock_guard lock(folderMutex);
    previous_ = std::exchange(shippedOverride, shipped);
}

ScopedShippedDataFolder::~ScopedShippedDataFolder()
{
    std::lock_guard lock(folderMutex);
    shippedOverride = previous_;
}

}  // namespace platform
