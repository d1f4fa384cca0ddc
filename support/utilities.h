// Small helpers of the shell and the text entities: the date value, file
// times and date numbers, the autosave ring of backup files, the program's
// version text and the joining of text lines.
#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>

// A date and time as a day number: days since 30 December 1899, the
// fraction being the time of day. Before that day the fraction still
// counts forward from midnight (-1.25 is 29 December 1899, 06:00).
struct TDateTimeParts {
    int year = 0;
    int month = 0;
    int day = 0;
    int hour = 0;
    int minute = 0;
    int second = 0;
    int millisecond = 0;
    bool operator==(const TDateTimeParts&) const = default;
};

// Calendar fields of a day number (milliseconds rounded); all zero for a
// value outside the calendar (not finite, beyond year 9999).
TDateTimeParts DecodeDateTimeParts(double value);

class TKvTime {
public:
    TKvTime() = default;
    explicit TKvTime(double value) : value_(value) {}

    double Value() const { return value_; }
    TDateTimeParts Decode() const { return DecodeDateTimeParts(value_); }

    // Local date and time both ways (whole milliseconds).
    static TKvTime FromDateTime(const QDateTime& local);
    QDateTime ToDateTime() const;

private:
    double value_ = 0.0;
};

namespace support {

struct FileTimes {
    TKvTime creation;
    TKvTime lastAccess;
    TKvTime lastWrite;
};

// The three times of an existing, readable file as local date values; false
// (times untouched) for a missing file, a folder or a file that cannot be
// opened for reading. Where the file system keeps no creation time, the
// last status change stands in for it.
bool GetFileTimes(const QString& path, FileTimes& times);
// The local date of the last write as the decimal number yyyymmdd, -1 when
// GetFileTimes fails.
std::int32_t GetFileDateNumber(const QString& path);

// The autosave ring: folder + base + number + extension, numbers from 1.
// The texts are joined as they stand, so the folder ends with its separator.
struct BackupSlot {
    int number = 0;
    QString path;  // the file to write: the lowest number with no file
    QString next;  // the file that goes once the new one is written: number
                   // + 1, or 1 when number >= limit; a kept file is passed
                   // over for the one after it, going round; empty when no
                   // other number is free to go
};
// Files the ring must never remove (drawings open in windows).
using BackupKept = std::function<bool(const QString& path)>;
// Computes the names only; no file is touched.
BackupSlot NextBackupSlot(const QString& folder, const QString& base, const QString& extension, int limit,
                          const BackupKept& kept = {});
// The path of NextBackupSlot. Unlike a ring that removes the next file
// before writing, nothing is deleted here: the caller deletes the slot's
// next file only after the new one is written (WriteNextBackup does the
// whole sequence), so a failed save never costs an old backup.
QString NextBackupFileName(const QString& folder, const QString& base, const QString& extension, int limit);
// Writes the next backup with write(path) and, only when that succeeds,
// removes the slot's next file (a missing one is no error). When write
// fails, whatever it left at the new path is removed, so the gap stays where
// it was and every old backup is kept. Returns the written path, or an empty
// text on failure.
QString WriteNextBackup(const QString& folder, const QString& base, const QString& extension, int limit,
                        const std::function<bool(const QString& path)>& write, const BackupKept& kept = {});

// The version text of a program file. Only the running program carries one
// (kProgramVersion); for any other path false, version untouched.
bool GetFileVersionString(const QString& programPath, QString& version);
QString ProgramVersionText();

// The lines one after the other with no separator.
QString JoinLines(const QStringList& lines);

// The connection text of a password-protected Access file for the Jet
// provider, as the symbol library's database access expects it.
QString JetConnectionString(const QString& databasePath, const QString& databasePassword);

}  // namespace support
