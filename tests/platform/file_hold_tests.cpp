// The mark a window puts on a file of the autosave ring: seen by this
// process and by another one (util-linux's flock stands in for a second
// editor), gone with its holder.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <memory>

#include "platform/file_hold.h"

namespace {

using platform::IsFileHeld;
using platform::TFileHold;

QString MakeFile(const QTemporaryDir& dir, const QString& name)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write("drawing");
    return path;
}

TEST(FileHold, AHoldIsSeenUntilItsHolderGoes)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = MakeFile(dir, QStringLiteral("pmtbaktmp5.pmt"));
    EXPECT_FALSE(IsFileHeld(path));
    {
        const TFileHold hold(path);
        EXPECT_TRUE(hold.Holding());
        EXPECT_TRUE(IsFileHeld(path));
        // Two windows on one file: held until the last goes.
        auto second = std::make_unique<TFileHold>(path);
        EXPECT_TRUE(second->Holding());
        second.reset();
        EXPECT_TRUE(IsFileHeld(path));
        // Asking leaves the hold in place.
        EXPECT_TRUE(IsFileHeld(path));
    }
    EXPECT_FALSE(IsFileHeld(path));

    // Nothing to hold.
    const TFileHold missing(dir.filePath(QStringLiteral("missing.pmt")));
    EXPECT_FALSE(missing.Holding());
    EXPECT_FALSE(IsFileHeld(dir.filePath(QStringLiteral("missing.pmt"))));
    EXPECT_FALSE(IsFileHeld(QString()));
}

TEST(FileHold, AnotherProcessSeesTheHoldAndItsOwn)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = MakeFile(dir, QStringLiteral("pmtbaktmp3.pmt"));
    {
        const TFileHold hold(path);
        ASSERT_TRUE(hold.Holding());
        // Another process cannot take the file for itself.
        QProcess probe;
        probe.start(QStringLiteral("flock"), {QStringLiteral("--exclusive"), QStringLiteral("--nonblock"),
                                              QStringLiteral("--conflict-exit-code"), QStringLiteral("7"), path,
                                              QStringLiteral("true")});
        ASSERT_TRUE(probe.waitForFinished(5000));
        EXPECT_EQ(probe.exitCode(), 7);
    }

    // A hold of another process is seen here, and gone with it.
    QProcess holder;
    holder.start(QStringLiteral("flock"), {QStringLiteral("--shared"), QStringLiteral("--no-fork"), path,
                                           QStringLiteral("sleep"), QStringLiteral("30")});
    ASSERT_TRUE(holder.waitForStarted(5000));
    QElapsedTimer waited;
    waited.start();
    while (!IsFileHeld(path) && waited.elapsed() < 5000)
        QThread::msleep(10);
    EXPECT_TRUE(IsFileHeld(path));
    holder.kill();
    ASSERT_TRUE(holder.waitForFinished(5000));
    EXPECT_FALSE(IsFileHeld(path));
}

}  // namespace
