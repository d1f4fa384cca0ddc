/*
 * Writes backups into one folder and spaces them in time. WriteIfDue asks the gate first, writes
 * through a callback, then closes the gate to start a new waiting period. The paths from
 * keptFiles_ go to the backup routine as a test on FileKey, so two spellings of one file still
 * match.
 */
#include "document/autosave.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QSet>

#include <utility>

#include "document/drawing.h"
#include "platform/binary_file.h"
#include "platform/data_folder.h"
#include "platform/user_messages.h"
#include "support/utilities.h"

namespace {

// One spelling per file: symbolic links and "." parts resolved where the
// file is there, the absolute clean path where it is not.
QString FileKey(const QString& path)
{
    const QFileInfo info(path);
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : canonical;
}

qint64 SteadyMs()
{
    // Started once, at the first call, so only the difference between two readings has a meaning.
    static const QElapsedTimer start = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return start.elapsed();
}

}  // namespace

TAutoSaveGate::TAutoSaveGate(Clock clock) : clock_(std::move(clock))
{
    // The waiting period counts from construction, as if the gate had just been closed.
    closedAt_ = Now();
}

qint64 TAutoSaveGate::Now() const
{
    return clock_ ? clock_() : SteadyMs();
}

bool TAutoSaveGate::IsOpen() const
{
    return open_ || Now() - closedAt_ >= kPeriodMs;
}

void TAutoSaveGate::Close()
{
    open_ = false;
    closedAt_ = Now();
}

TAutoSaver::TAutoSaver(QString folder) : folder_(std::move(folder)) {}

QString TAutoSaver::Folder() const
{
    return folder_.isEmpty() ? platform::DataPath(platform::AutosaveFolderName()) : folder_;
}

bool TAutoSaver::Holds(const QString& path) const
{
    if (path.isEmpty())
        return false;
    // Compares only the direct parent folder, so a file in a subfolder does not count as held.
    return FileKey(QFileInfo(path).absolutePath()) == FileKey(Folder());
}

QString TAutoSaver::Write(const Writer& write)
{
    const QString folder = Folder();
    QSet<QString> kept;
    if (keptFiles_)
        for (const QString& path : keptFiles_())
            if (!path.isEmpty())
                kept.insert(FileKey(path));
    const support::BackupKept isKept = [&kept](const QString& path) { return kept.contains(FileKey(path)); };
    QString written;
    if (QDir().mkpath(folder))
        written = support::WriteNextBackup(folder + QLatin1Char('/'), QStringLiteral("pmtbaktmp"),
                                           QStringLiteral(".pmt"), kRingSize, write,
                                           kept.isEmpty() ? support::BackupKept() : isKept);
    if (!written.isEmpty()) {
        failureReported_ = false;
        return written;
    }
    // Warns once per run of failures; a successful write arms the warning again.
    if (!failureReported_) {
        failureReported_ = true;
        platform::ShowWarning(QStringLiteral("自动保存失败: ") + QDir::toNativeSeparators(folder));
    }
    return QString();
}

QString TAutoSaver::Write(const Tpmtgra& drawing)
{
    return Write([&drawing](const QString& path) {
        platform::BinaryWriter out;
        // The record is built in memory first, so the file is written in one step.
        drawing.WriteFileRecord(out);
        return platform::WriteFileAtomically(path, out.TakeBuffer());
    });
}

QString TAutoSaver::WriteIfDue(TAutoSaveGate& gate, const Writer& write)
{
    if (!gate.IsOpen())
        return QString();
    QString written = Write(write);
    // Closed after a failed write too, so the next try waits a full period, counted from the end
    // of this one.
    gate.Close();
    return written;
}
