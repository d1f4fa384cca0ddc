#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QUuid>

#include <pwd.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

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

// Sets an environment variable for one scope and puts the old value back.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const QString& value) : name_(name), had_(qEnvironmentVariableIsSet(name)), old_(qgetenv(name))
    {
        qputenv(name, value.toUtf8());
    }
    ~ScopedEnv()
    {
        if (had_)
            qputenv(name_, old_);
        else
            qunsetenv(name_);
    }
    void Set(const QString& value) { qputenv(name_, value.toUtf8()); }

private:
    const char* name_;
    bool had_;
    QByteArray old_;
};

// A session of its own: a private runtime folder.
struct Session {
    QTemporaryDir runtime;
    Session() { QFile::setPermissions(runtime.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner); }
};

void WaitFor(const std::function<bool()>& done)
{
    QDeadlineTimer deadline(20000);
    while (!done() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    // Whatever else is on its way arrives too.
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

// A second start in the session whose runtime folder is set now.
void SecondStartHere(const QString& path)
{
    platform::MessageRecorder messages;
    TKvpmtStart second;
    EXPECT_FALSE(second.Start(path));
    ASSERT_EQ(messages.Messages().size(), 1u);
    EXPECT_EQ(messages.Messages()[0].text, QStringLiteral("该程序已经运行!"));
}

// A first editor in the session whose runtime folder is set now, and the
// paths later starts handed it.
struct Listener {
    TKvpmtStart editor;
    QStringList heard;
    Listener() { editor.SetRequestObserver([this](const QString& path) { heard << path; }); }
};

// A second start here hands path over; true once the listener heard it alone.
bool HandedOver(Listener& first, const QString& path)
{
    SecondStartHere(path);
    WaitFor([&] { return !first.heard.isEmpty(); });
    return first.heard == QStringList({path});
}

// A socket that nobody serves any more, as a killed editor leaves it.
bool LeaveDeadSocket(const QString& path)
{
    const QByteArray name = QFile::encodeName(path);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (name.size() >= qsizetype(sizeof(address.sun_path)))
        return false;
    memcpy(address.sun_path, name.constData(), name.size());
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    const bool bound = fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0;
    if (fd >= 0)
        ::close(fd);
    return bound;
}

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

// Two sessions of one user (other runtime folders, other displays): each
// editor hears only its own session's later starts, and the second editor
// does not take the first one's socket.
TEST(SingleInstance, EditorsOfTwoRuntimeFoldersEachHearOnlyTheirOwnSecondStarts)
{
    ScopedInstanceKey key;
    Session one, two;
    ScopedEnv runtime("XDG_RUNTIME_DIR", one.runtime.path());
    Listener first;
    ASSERT_TRUE(first.editor.Start());
    EXPECT_EQ(TKvpmtStart::ServerPath(), one.runtime.filePath(key.Key().prepend("siteplan-editor-") + ".socket"));
    EXPECT_EQ(QFileInfo(TKvpmtStart::LockPath()).absolutePath(), QFileInfo(TKvpmtStart::ServerPath()).absolutePath());

    runtime.Set(two.runtime.path());
    Listener other;
    ASSERT_TRUE(other.editor.Start());
    EXPECT_TRUE(QFileInfo(one.runtime.filePath(key.Key().prepend("siteplan-editor-") + ".socket")).exists());
    EXPECT_FALSE(QFileInfo::exists(QDir::temp().filePath(TKvpmtStart::InstanceKey())));

    const struct {
        Session* session;
        QString path;
    } starts[] = {
        {&one, QStringLiteral("/one/a.pmt")},
        {&two, QStringLiteral("/two/b.pmt")},
        {&one, QStringLiteral("/one/c.pmt")},
        {&two, QStringLiteral("/two/d.pmt")},
    };
    for (const auto& start : starts) {
        runtime.Set(start.session->runtime.path());
        SecondStartHere(start.path);
        WaitFor([&] { return first.heard.size() + other.heard.size() == int(&start - starts) + 1; });
    }
    EXPECT_EQ(first.heard, QStringList({QStringLiteral("/one/a.pmt"), QStringLiteral("/one/c.pmt")}));
    EXPECT_EQ(other.heard, QStringList({QStringLiteral("/two/b.pmt"), QStringLiteral("/two/d.pmt")}));
}

// A socket of the plain name in the shared temporary folder, whoever made
// it, is neither taken over nor sent to.
TEST(SingleInstance, ASocketOfTheNameInTheTemporaryFolderIsNeverUsed)
{
    ScopedInstanceKey key;
    Session session;
    ScopedEnv runtime("XDG_RUNTIME_DIR", session.runtime.path());
    QLocalServer planted;
    int plantedHeard = 0;
    QObject::connect(&planted, &QLocalServer::newConnection, [&] {
        while (QLocalSocket* socket = planted.nextPendingConnection()) {
            ++plantedHeard;
            socket->deleteLater();
        }
    });
    QLocalServer::removeServer(TKvpmtStart::InstanceKey());
    ASSERT_TRUE(planted.listen(TKvpmtStart::InstanceKey()));

    Listener first;
    ASSERT_TRUE(first.editor.Start());
    EXPECT_TRUE(HandedOver(first, QStringLiteral("/own/plan.pmt"))) << first.heard.join(u' ').toStdString();
    EXPECT_EQ(plantedHeard, 0);

    // The planted socket is still its maker's.
    QLocalSocket probe;
    probe.connectToServer(TKvpmtStart::InstanceKey());
    ASSERT_TRUE(probe.waitForConnected(5000));
    WaitFor([&] { return plantedHeard == 1; });
    EXPECT_EQ(plantedHeard, 1);
    EXPECT_EQ(first.heard.size(), 1);
}

// A killed editor leaves its socket behind; the next one, holding the lock,
// replaces it and hears the later starts.
TEST(SingleInstance, TheSocketOfAKilledEditorIsReplacedByTheNextOne)
{
    ScopedInstanceKey key;
    Session session;
    ScopedEnv runtime("XDG_RUNTIME_DIR", session.runtime.path());
    ASSERT_TRUE(LeaveDeadSocket(TKvpmtStart::ServerPath()));
    Listener first;
    ASSERT_TRUE(first.editor.Start());
    EXPECT_TRUE(HandedOver(first, QStringLiteral("/after/crash.pmt"))) << first.heard.join(u' ').toStdString();
}

// Without a private runtime folder (Qt's own fallback in the temporary
// folder taken by someone else) nothing is put in the shared folder: each
// start runs on its own.
TEST(SingleInstance, WithoutAPrivateRuntimeFolderEachStartRunsOnItsOwn)
{
    ScopedInstanceKey key;
    QTemporaryDir shared;
    const QFileDevice::Permissions open = QFileDevice::Permissions(0x7777);
    ASSERT_TRUE(QFile::setPermissions(shared.path(), open));
    const passwd* user = ::getpwuid(::geteuid());
    ASSERT_NE(user, nullptr);
    const QString fallback = shared.filePath(QStringLiteral("runtime-") + QString::fromLocal8Bit(user->pw_name));
    ASSERT_TRUE(QDir().mkdir(fallback));
    ASSERT_TRUE(QFile::setPermissions(fallback, open));
    ScopedEnv temp("TMPDIR", shared.path());
    ScopedEnv runtime("XDG_RUNTIME_DIR", fallback);
    ASSERT_EQ(QDir::tempPath(), shared.path());
    EXPECT_TRUE(TKvpmtStart::InstanceFolder().isEmpty());

    platform::MessageRecorder messages;
    TKvpmtStart first;
    EXPECT_TRUE(first.Start());
    TKvpmtStart second;
    EXPECT_TRUE(second.Start(QStringLiteral("/x.pmt")));
    EXPECT_TRUE(messages.Messages().empty());
    EXPECT_EQ(QDir(shared.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System),
              QStringList({QFileInfo(fallback).fileName()}));
    EXPECT_TRUE(QDir(fallback).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System));
}

// A server that cannot listen leaves the lock free: later starts run on
// their own instead of ending with their drawings unheard.
TEST(SingleInstance, AnEditorThatCannotListenLeavesTheLockFree)
{
    ScopedInstanceKey key;
    Session session;
    ScopedEnv runtime("XDG_RUNTIME_DIR", session.runtime.path());
    // A folder in the socket's place cannot be removed or replaced.
    ASSERT_TRUE(QDir().mkdir(TKvpmtStart::ServerPath()));
    platform::MessageRecorder messages;
    TKvpmtStart first;
    EXPECT_TRUE(first.Start());
    TKvpmtStart second;
    EXPECT_TRUE(second.Start(QStringLiteral("/x.pmt")));
    EXPECT_TRUE(messages.Messages().empty());
}

}  // namespace
