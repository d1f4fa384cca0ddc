#include "document/autosave.h"

#include <QDir>
#include <QElapsedTimer>

#include <utility>

#include "document/drawing.h"
#include "platform/binary_file.h"
#include "platform/data_folder.h"
#include "platform/user_messages.h"
#include "support/utilities.h"

namespace {

qint64 SteadyMs()
{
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

QString TAutoSaver::Write(const Writer& write)
{
    const QString folder = Folder();
    QString written;
    if (QDir().mkpath(folder))
        written = support::WriteNextBackup(folder + QLatin1Char('/'), QStringLiteral("pmtbaktmp"),
                                           QStringLiteral(".pmt"), kRingSize, write);
    if (!written.isEmpty()) {
        failureReported_ = false;
        return written;
    }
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
        drawing.WriteFileRecord(out);
        return platform::WriteFileAtomically(path, out.TakeBuffer());
    });
}

QString TAutoSaver::WriteIfDue(TAutoSaveGate& gate, const Writer& write)
{
    if (!gate.IsOpen())
        return QString();
    QString written = Write(write);
    gate.Close();
    return written;
}
