// What poppler reads in a PDF the program wrote, for the printing tests.
#pragma once

#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

namespace apptest {

// Runs a poppler tool; its standard output.
inline QString RunPoppler(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    EXPECT_TRUE(process.waitForFinished(60000));
    EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    return QString::fromUtf8(process.readAllStandardOutput());
}

// The file holds one page of width x height millimetres (whole points).
inline void ExpectOnePdfPage(const QString& pdf, double widthMm, double heightMm)
{
    ASSERT_TRUE(QFile::exists(pdf)) << pdf.toStdString();
    const QString info = RunPoppler(QStringLiteral("pdfinfo"), {pdf});
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+1\\n")))) << info.toStdString();
    const QRegularExpressionMatch size =
        QRegularExpression(QStringLiteral("Page size:\\s+([0-9.]+) x ([0-9.]+) pts")).match(info);
    ASSERT_TRUE(size.hasMatch()) << info.toStdString();
    EXPECT_NEAR(size.captured(1).toDouble(), widthMm / 25.4 * 72, 1.0);
    EXPECT_NEAR(size.captured(2).toDouble(), heightMm / 25.4 * 72, 1.0);
}

}  // namespace apptest
