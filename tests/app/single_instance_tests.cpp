#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QLockFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QUuid>

#include "app/startup.h"
#include "platform/user_messages.h"

namespace {

// A key of this test's own, so a running editor of the user plays no part.
class ScopedInstanceKey {
public:
    ScopedInstanceKey() : key_(QUuid::createUuid().toString(QUuid::WithoutBraces))
    {
        qputenv("SPE_INSTANCE_KEY", key_.toUtf8());
    }
    ~ScopedInstanceKey() { qunsetenv("SPE_INSTANCE_KEY"); }
    QString Key() const { return key_; }

private:
    QString key_;
};

#ifdef SPE_EDITOR_PATH
// Runs the editor as a second start; its messages go to its log.
struct SecondStart {
    int exitCode = -1;
    QString log;
};

SecondStart RunSecondEditor(const QString& key, const QString& dataFolder, const QStringList& arguments)
{
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("SPE_INSTANCE_KEY", key);
    env.insert("SPE_DATA_DIR", dataFolder);
    env.insert("SPE_LOG_MESSAGES", "1");
    env.insert("SPE_NO_SPLASH", "1");
    env.insert("QT_QPA_PLATFORM", "offscreen");
    process.setProcessEnvironment(env);
    process.setWorkingDirectory(dataFolder);
    process.start(QStringLiteral(SPE_EDITOR_PATH), arguments);
    SecondStart result;
    if (!process.waitForFinished(60000)) {
        process.kill();
        process.waitForFinished();
        return result;
    }
    result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -2;
    result.log = QString::fromUtf8(process.readAllStandardError());
    return result;
}

TEST(SingleInstance, ASecondStartIsRefusedHandsOverItsPathAndEndsWithZero)
{
    ScopedInstanceKey key;
    QTemporaryDir data;
    // A branding file without a name: the lock does not depend on the title.
    QFile branding(data.filePath("kvsoftname.ini"));
    ASSERT_TRUE(branding.open(QIODevice::WriteOnly));
    branding.write("[TEL]\r\ntel=1\r\n");
    branding.close();

    TKvpmtStart first;
    QStringList requests;
    first.SetRequestObserver([&](const QString& path) { requests << path; });
    ASSERT_TRUE(first.Start());

    const SecondStart second = RunSecondEditor(key.Key(), data.path(), {QStringLiteral("/a b/平面 图.pmt")});
    EXPECT_EQ(second.exitCode, 0);
    EXPECT_TRUE(second.log.contains(QStringLiteral("该程序已经运行!"))) << second.log.toStdString();
    EXPECT_TRUE(second.log.contains(QStringLiteral("警告")));

    // A relative path is made whole in the second start's own folder.
    const SecondStart relative = RunSecondEditor(key.Key(), data.path(), {QStringLiteral("相对.pmt")});
    EXPECT_EQ(relative.exitCode, 0);

    // The first instance hears the requests once its loop runs.
    QDeadlineTimer deadline(30000);
    while (requests.size() < 2 && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    EXPECT_EQ(requests, QStringList({QStringLiteral("/a b/平面 图.pmt"), data.filePath(QStringLiteral("相对.pmt"))}));
}
#endif

TEST(SingleInstance, TheLockIsFreedWithTheFirstInstance)
{
    ScopedInstanceKey key;
    platform::MessageRecorder messages;
    {
        TKvpmtStart first;
        ASSERT_TRUE(first.Start());
        TKvpmtStart second;
        EXPECT_FALSE(second.Start());
        ASSERT_EQ(messages.Messages().size(), 1u);
        EXPECT_EQ(messages.Messages()[0].text, QStringLiteral("该程序已经运行!"));
        EXPECT_EQ(messages.Messages()[0].caption, QStringLiteral("警告"));
    }
    TKvpmtStart again;
    EXPECT_TRUE(again.Start());
}

TEST(SingleInstance, ALockLeftByAKilledInstanceDoesNotBlockTheNextStart)
{
    ScopedInstanceKey key;
    // What a killed instance leaves: a lock naming a process that is gone.
    QFile lock(TKvpmtStart::LockPath());
    ASSERT_TRUE(lock.open(QIODevice::WriteOnly));
    lock.write("2147483646\nsiteplan-editor\n" + QSysInfo::machineHostName().toUtf8() + "\n");
    lock.close();
    platform::MessageRecorder messages;
    TKvpmtStart start;
    EXPECT_TRUE(start.Start());
    EXPECT_TRUE(messages.Messages().empty());
}

}  // namespace
