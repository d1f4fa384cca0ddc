// Runs LibreOffice headless as an independent reader and writer of files
// during a test: its own temporary profile, many files in one call.
#pragma once

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QUrl>

#include <cstdio>

namespace testsoffice {

// The soffice program, or empty when LibreOffice is not installed.
inline QString SofficePath()
{
    return QStandardPaths::findExecutable(QStringLiteral("soffice"));
}

// Converts every input file to the given format ("png", "emf", "wmf") into
// outDir in one soffice run; answers the output paths, in input order, of
// the files that were written.
inline QStringList ConvertAll(const QString& outDir, const QStringList& inputs, const QString& format)
{
    QTemporaryDir profile;
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    QStringList args{QStringLiteral("-env:UserInstallation=") + QUrl::fromLocalFile(profile.path()).toString(),
                     QStringLiteral("--headless"), QStringLiteral("--norestore"), QStringLiteral("--convert-to"),
                     format, QStringLiteral("--outdir"), outDir};
    args += inputs;
    process.start(SofficePath(), args);
    // A first start builds the profile: allow it several minutes.
    if (!process.waitForFinished(300000)) {
        process.kill();
        process.waitForFinished();
    }
    QStringList written;
    for (const QString& input : inputs) {
        const QString out = QDir(outDir).filePath(QFileInfo(input).completeBaseName() + QLatin1Char('.') + format);
        if (QFileInfo::exists(out) && QFileInfo(out).size() > 0)
            written << out;
    }
    return written;
}

// With SPE_KEEP_EXCHANGE_FILES set, the folder of a test's exchanged files
// stays for a look after the run.
inline void KeepIfAsked(QTemporaryDir& dir)
{
    if (qEnvironmentVariableIsSet("SPE_KEEP_EXCHANGE_FILES")) {
        dir.setAutoRemove(false);
        std::printf("exchange files in %s\n", qPrintable(dir.path()));
    }
}

}  // namespace testsoffice
