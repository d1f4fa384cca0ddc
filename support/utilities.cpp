/*
 * Converts between calendar times and day numbers, reads file times and keeps numbered backup
 * files, with a few text helpers beside them. A day number counts from 30 December 1899, with the
 * time of day as its fraction. Backups normally form a ring with one gap: the first unused number
 * is written, then the file after it is deleted, so the gap marks where the next write goes.
 */
#include "support/utilities.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#include <cmath>

#include "support/program_version.h"

namespace {

constexpr double kMsPerDay = 86400000.0;

QDate DayZero()
{
    return QDate(1899, 12, 30);
}

}  // namespace

// The sign belongs to the day alone and the fraction counts forward from midnight: -1.25 gives day
// -1 and a quarter of a day, which is 29 December 1899, 06:00.
TDateTimeParts DecodeDateTimeParts(double value)
{
    // Year 9999 ends about 2.96 million days after day zero.
    if (!std::isfinite(value) || std::fabs(value) > 3.0e6)
        return {};
    std::int64_t days = std::int64_t(value);  // toward zero
    std::int64_t ms = std::llround(std::fabs(value - double(days)) * kMsPerDay);
    // Rounding can fill the whole day: 2.999999999 leaves about 86399999.9 ms, which rounds to
    // 86400000 and becomes day 3 at 00:00. The carry moves away from zero, so -2.999999999 becomes
    // day -3.
    if (ms >= std::int64_t(kMsPerDay)) {
        ms -= std::int64_t(kMsPerDay);
        days += value < 0 ? -1 : 1;
    }
    const QDate date = DayZero().addDays(days);
    if (!date.isValid() || date.year() < 1 || date.year() > 9999)
        return {};
    TDateTimeParts parts;
    parts.year = date.year();
    parts.month = date.month();
    parts.day = date.day();
    parts.hour = int(ms / 3600000);
    parts.minute = int(ms / 60000 % 60);
    parts.second = int(ms / 1000 % 60);
    parts.millisecond = int(ms % 1000);
    return parts;
}

TKvTime TKvTime::FromDateTime(const QDateTime& local)
{
    const double days = double(DayZero().daysTo(local.date()));
    const double time = local.time().msecsSinceStartOfDay() / kMsPerDay;
    // Mirrors the decoding: 06:00 on day -1 must give -1 - 0.25 = -1.25, as -0.75 would decode to
    // 18:00 on day zero.
    return TKvTime(days < 0 ? days - time : days + time);
}

QDateTime TKvTime::ToDateTime() const
{
    const TDateTimeParts p = Decode();
    if (p.year == 0)
        return QDateTime();
    return QDateTime(QDate(p.year, p.month, p.day), QTime(p.hour, p.minute, p.second, p.millisecond));
}

namespace support {

bool GetFileTimes(const QString& path, FileTimes& times)
{
    const QFileInfo info(path);
    if (!info.isFile())
        return false;
    // Opened only to learn whether it can be read; the destructor closes it.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QDateTime written = info.lastModified();
    const QDateTime accessed = info.lastRead();
    // Some file systems keep no creation time; the last metadata change then stands in for it.
    QDateTime created = info.birthTime();
    if (!created.isValid())
        created = info.metadataChangeTime();
    if (!written.isValid() || !accessed.isValid() || !created.isValid())
        return false;
    times.creation = TKvTime::FromDateTime(created.toLocalTime());
    times.lastAccess = TKvTime::FromDateTime(accessed.toLocalTime());
    times.lastWrite = TKvTime::FromDateTime(written.toLocalTime());
    return true;
}

std::int32_t GetFileDateNumber(const QString& path)
{
    FileTimes times;
    if (!GetFileTimes(path, times))
        return -1;
    const TDateTimeParts p = times.lastWrite.Decode();
    // 7 March 2024 becomes 20240000 + 300 + 7 = 20240307, so these numbers sort by date.
    return p.year * 10000 + p.month * 100 + p.day;
}

namespace {

QString BackupPath(const QString& folder, const QString& base, const QString& extension, int number)
{
    return folder + base + QString::number(number) + extension;
}

}  // namespace

BackupSlot NextBackupSlot(const QString& folder, const QString& base, const QString& extension, int limit,
                          const BackupKept& kept)
{
    BackupSlot slot;
    int k = 1;
    while (QFileInfo::exists(BackupPath(folder, base, extension, k)))
        ++k;
    slot.number = k;
    slot.path = BackupPath(folder, base, extension, k);
    // With limit 3 the numbers go 1, 2, 3, 1, and a gap found past the limit also leads back to 1.
    const auto after = [limit](int n) { return n < limit ? n + 1 : 1; };
    int n = after(k);
    slot.next = BackupPath(folder, base, extension, n);
    if (!kept)
        return slot;
    // A kept file stays in the ring and the gap moves past it, so the ring
    // still goes round without growing.
    for (int tries = 0; n == k || kept(slot.next); ++tries) {
        // The bound ends the walk when every number tried is the gap or kept; without it the loop
        // would go round forever.
        if (tries >= limit) {
            slot.next.clear();
            break;
        }
        n = after(n);
        slot.next = BackupPath(folder, base, extension, n);
    }
    // Every other number of the ring kept: a file written past its end
    // goes instead, or the ring would grow at every second write.
    for (n = limit + 1; slot.next.isEmpty() && QFileInfo::exists(BackupPath(folder, base, extension, n)); ++n)
        if (n != k && !kept(BackupPath(folder, base, extension, n)))
            slot.next = BackupPath(folder, base, extension, n);
    return slot;
}

QString NextBackupFileName(const QString& folder, const QString& base, const QString& extension, int limit)
{
    return NextBackupSlot(folder, base, extension, limit).path;
}

QString WriteNextBackup(const QString& folder, const QString& base, const QString& extension, int limit,
                        const std::function<bool(const QString& path)>& write, const BackupKept& kept)
{
    const BackupSlot slot = NextBackupSlot(folder, base, extension, limit, kept);
    // The older file is deleted only after a successful write, so a failure costs no existing
    // backup.
    if (!write || !write(slot.path)) {
        // A half-written file would close the gap and push the ring on.
        QFile::remove(slot.path);
        return QString();
    }
    // With limit 1, number 1 free and no kept test, next equals path, and deleting it would remove
    // the file just written.
    if (!slot.next.isEmpty() && slot.next != slot.path)
        QFile::remove(slot.next);
    return slot.path;
}

bool GetFileVersionString(const QString& programPath, QString& version)
{
    const QString self = QCoreApplication::applicationFilePath();
    if (programPath.isEmpty() || self.isEmpty())
        return false;
    const QString wanted = QFileInfo(programPath).canonicalFilePath();
    // Both paths are made canonical so that links and relative forms still match; a program other
    // than the running one gets false.
    if (wanted.isEmpty() || wanted != QFileInfo(self).canonicalFilePath())
        return false;
    version = ProgramVersionText();
    return true;
}

QString ProgramVersionText()
{
    return QString::fromLatin1(kProgramVersion);
}

QString JoinLines(const QStringList& lines)
{
    return lines.join(QString());
}

QString JetConnectionString(const QString& databasePath, const QString& databasePassword)
{
    return QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;") + QStringLiteral("Jet OLEDB:Database Password=") +
           databasePassword + QStringLiteral(";") + QStringLiteral("Password=;") + QStringLiteral("Data Source=") +
           databasePath + QStringLiteral(";") + QStringLiteral("Persist Security Info=False;");
}

}  // namespace support
