#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QUuid>

#include <poll.h>
#include <pwd.h>
#include <chrono>
#include <deque>
#include <functional>
#include <optional>
#include <stdexcept>
#include <thread>
#include <type_traits>
#include <vector>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include "app/dialogs/drawing_settings_dialog.h"
#include "app/document_window.h"
#include "app/main_window.h"
#include "app/message_boxes.h"
#include "app/printer_dialogs.h"
#include "app/startup.h"
#include "app_test_support.h"
#include "document/drawing.h"
#include "document/symbol_library.h"
#include "entity/line.h"
#include "platform/ado_table.h"
#include "platform/user_messages.h"
#include "scripted_printer.h"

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

using apptest::ScopedEnv;

// Makes a folder (and its parents) with these permission bits.
void MakeFolder(const QString& path, QFileDevice::Permissions permissions)
{
    ASSERT_TRUE(QDir().mkpath(path));
    ASSERT_TRUE(QFile::setPermissions(path, permissions));
}

constexpr QFileDevice::Permissions kOpen = QFileDevice::Permissions(0x7777);
constexpr QFileDevice::Permissions kOwnerOnly =
    QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;

// A folder of the test's own in /tmp, not in TMPDIR: a socket's path must
// fit a local socket's 108-byte address, and a long TMPDIR (a build
// runner's) would leave no room for the guard's folders below it.
class ShortTemporaryDir : public QTemporaryDir {
public:
    ShortTemporaryDir() : QTemporaryDir(QStringLiteral("/tmp/spe-test-XXXXXX")) {}
};

// The guard's places in a folder of the test's own: "run" for the users'
// runtime folders, "tmp" for the temporary folder (open to all, as /tmp
// is), "home" for the user's home.
class ScopedGuardPlaces {
public:
    ScopedGuardPlaces()
    {
        places_.userRuntimeRoot = root_.filePath(QStringLiteral("run"));
        places_.temporaryRoot = root_.filePath(QStringLiteral("tmp"));
        places_.home = root_.filePath(QStringLiteral("home"));
        for (const QString& folder : {places_.userRuntimeRoot, places_.temporaryRoot, places_.home})
            MakeFolder(folder, kOpen);
        previous_ = TKvpmtStart::SetGuardPlaces(places_);
    }
    ~ScopedGuardPlaces() { TKvpmtStart::SetGuardPlaces(previous_); }
    ScopedGuardPlaces(const ScopedGuardPlaces&) = delete;
    ScopedGuardPlaces& operator=(const ScopedGuardPlaces&) = delete;

    TKvpmtStart::GuardPlaces& Places() { return places_; }
    void Apply() { TKvpmtStart::SetGuardPlaces(places_); }
    QString Path(const QString& name) const { return root_.filePath(name); }
    // The runtime folder the system makes for the user (0700).
    QString MakeUserRuntime() const
    {
        const QString folder = places_.userRuntimeRoot + u'/' + QString::number(::geteuid());
        MakeFolder(folder, kOwnerOnly);
        return folder;
    }

private:
    ShortTemporaryDir root_;
    TKvpmtStart::GuardPlaces places_;
    TKvpmtStart::GuardPlaces previous_;
};

// A session of its own: a private runtime folder, and the guard's places
// in a folder of the test's own, so nothing is left where the user's
// editors look.
struct Session {
    QTemporaryDir runtime;
    ScopedGuardPlaces places;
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

// Environment variables set (or, without a value, unset) for a scope.
class ScopedEnvironment {
public:
    using Changes = std::vector<std::pair<const char*, std::optional<QString>>>;
    explicit ScopedEnvironment(const Changes& changes)
    {
        for (const auto& [name, value] : changes)
            set_.emplace_back(name, value);
    }
    // The last set first, as a variable named twice needs.
    ~ScopedEnvironment()
    {
        while (!set_.empty())
            set_.pop_back();
    }
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

private:
    std::deque<ScopedEnv> set_;
};

#ifdef SPE_EDITOR_PATH
// Runs the editor as a second start; its messages go to its log.
struct SecondStart {
    int exitCode = -1;
    QString log;
};

SecondStart RunSecondEditor(const QString& key, const QString& dataFolder, const QStringList& arguments,
                            const std::function<void(QProcessEnvironment&)>& adjust = {}, int timeoutMs = 60000)
{
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("SPE_INSTANCE_KEY", key);
    env.insert("SPE_DATA_DIR", dataFolder);
    env.insert("SPE_LOG_MESSAGES", "1");
    env.insert("SPE_NO_SPLASH", "1");
    env.insert("QT_QPA_PLATFORM", "offscreen");
    if (adjust)
        adjust(env);
    process.setProcessEnvironment(env);
    process.setWorkingDirectory(dataFolder);
    process.start(QStringLiteral(SPE_EDITOR_PATH), arguments);
    SecondStart result;
    if (!process.waitForFinished(timeoutMs)) {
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

// Launchers, `su` shells and IDEs start the editor with environments of
// their own: a second start on the display hands its drawing to the first
// editor and ends, whatever its runtime and temporary folders.
TEST(SingleInstance, SecondStartsFromOtherEnvironmentsHandTheirDrawingsToTheFirstEditor)
{
    ScopedInstanceKey key;
    QTemporaryDir data, otherTemp, openRuntime;
    ASSERT_TRUE(QFile::setPermissions(openRuntime.path(), QFileDevice::Permissions(0x7755)));
    // The editors look where the user's would: the first start holds its
    // lock there too.
    QTemporaryDir privateRuntime;
    MakeFolder(privateRuntime.path(), kOwnerOnly);
    ScopedEnv runtime("XDG_RUNTIME_DIR", privateRuntime.path());
    TKvpmtStart first;
    QStringList requests;
    first.SetRequestObserver([&](const QString& path) { requests << path; });
    ASSERT_TRUE(first.Start());

    const struct {
        const char* what;
        std::function<void(QProcessEnvironment&)> adjust;
    } cases[] = {
        {"XDG_RUNTIME_DIR unset", [](QProcessEnvironment& env) { env.remove("XDG_RUNTIME_DIR"); }},
        {"another TMPDIR",
         [&](QProcessEnvironment& env) {
             env.remove("XDG_RUNTIME_DIR");
             env.insert("TMPDIR", otherTemp.path());
         }},
        {"a 0755 XDG_RUNTIME_DIR and another TMPDIR",
         [&](QProcessEnvironment& env) {
             env.insert("XDG_RUNTIME_DIR", openRuntime.path());
             env.insert("TMPDIR", otherTemp.path());
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = QStringLiteral("/plans/") + QString::fromLatin1(c.what) + QStringLiteral(".pmt");
        const SecondStart second = RunSecondEditor(key.Key(), data.path(), {path}, c.adjust, 30000);
        EXPECT_EQ(second.exitCode, 0) << second.log.toStdString();
        EXPECT_TRUE(second.log.contains(QStringLiteral("该程序已经运行!"))) << second.log.toStdString();
        WaitFor([&] { return requests.contains(path); });
        EXPECT_EQ(requests.filter(path), QStringList({path}));
    }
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

// Every start of the user on a display finds the one editor, whatever
// runtime folder, temporary folder, home or user name its environment
// gives (a launcher's, a `su` shell's): the guard's folder is the same for
// all, with the system's runtime folder of the user and without it.
TEST(SingleInstance, EveryStartOfTheUserOnTheDisplayFindsTheOneEditorWhateverItsEnvironment)
{
    Session one, two;
    QTemporaryDir otherTemp, openRuntime, otherHome;
    MakeFolder(openRuntime.path(), QFileDevice::Permissions(0x7755));
    using Changes = ScopedEnvironment::Changes;
    const struct {
        const char* what;
        Changes changes;
    } starts[] = {
        {"another private XDG_RUNTIME_DIR", {{"XDG_RUNTIME_DIR", two.runtime.path()}}},
        {"XDG_RUNTIME_DIR unset", {{"XDG_RUNTIME_DIR", std::nullopt}}},
        {"another TMPDIR", {{"XDG_RUNTIME_DIR", std::nullopt}, {"TMPDIR", otherTemp.path()}}},
        {"a 0755 XDG_RUNTIME_DIR", {{"XDG_RUNTIME_DIR", openRuntime.path()}, {"TMPDIR", otherTemp.path()}}},
        {"another HOME", {{"HOME", otherHome.path()}, {"XDG_CACHE_HOME", otherHome.path()}}},
        {"another USER", {{"USER", QStringLiteral("someone-else")}, {"LOGNAME", QStringLiteral("someone-else")}}},
    };
    for (const bool userRuntime : {true, false}) {
        SCOPED_TRACE(userRuntime ? "with the user's runtime folder" : "without it");
        ScopedGuardPlaces places;
        const QString expected = userRuntime
            ? places.MakeUserRuntime()
            : places.Places().temporaryRoot + QStringLiteral("/siteplan-editor-") + QString::number(::geteuid());
        ScopedEnvironment firstStart({{"XDG_RUNTIME_DIR", one.runtime.path()}, {"SPE_INSTANCE_KEY", std::nullopt}});
        Listener first;
        ASSERT_TRUE(first.editor.Start());
        EXPECT_EQ(QFileInfo(TKvpmtStart::ServerPath()).absolutePath(), expected);
        EXPECT_TRUE(QDir(one.runtime.path()).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System));
        for (const auto& start : starts) {
            SCOPED_TRACE(start.what);
            ScopedEnvironment environment(start.changes);
            EXPECT_EQ(TKvpmtStart::InstanceFolder(), expected);
            first.heard.clear();
            const QString path = QStringLiteral("/plans/") + QString::fromLatin1(start.what) + QStringLiteral(".pmt");
            EXPECT_TRUE(HandedOver(first, path)) << first.heard.join(u'|').toStdString();
        }
    }
}

// One runtime folder for every session of the user (systemd's, or Qt's
// fallback when XDG_RUNTIME_DIR is unset): an editor per display, and a
// second start hands its drawing to the editor of its own display, however
// that display is spelled.
TEST(SingleInstance, EditorsOfTwoDisplaysWithOneRuntimeFolderEachHearTheirOwnSecondStarts)
{
    ScopedInstanceKey key;
    Session session;
    ScopedEnv runtime("XDG_RUNTIME_DIR", session.runtime.path());
    ScopedEnv display("DISPLAY", QStringLiteral(":71"));
    Listener first;
    ASSERT_TRUE(first.editor.Start());
    display.Set(QStringLiteral(":72"));
    Listener other;
    ASSERT_TRUE(other.editor.Start());
    EXPECT_NE(TKvpmtStart::ServerPath(), QString());

    const struct {
        const char* display;
        Listener* editor;
    } starts[] = {
        {":71", &first}, {":72", &other}, {":71.0", &first}, {"unix:72", &other}, {":72.1", &other}, {"unix:71.1", &first},
    };
    for (const auto& start : starts) {
        SCOPED_TRACE(start.display);
        display.Set(QString::fromLatin1(start.display));
        const QString path = QStringLiteral("/plans/") + QString::fromLatin1(start.display) + QStringLiteral(".pmt");
        const qsizetype before = start.editor->heard.size();
        SecondStartHere(path);
        WaitFor([&] { return start.editor->heard.size() > before; });
        EXPECT_EQ(start.editor->heard.mid(before), QStringList({path}));
    }
    EXPECT_EQ(first.heard.size() + other.heard.size(), 6);
    // Another machine's display of the same number is another display.
    display.Set(QStringLiteral("remote:71"));
    Listener remote;
    EXPECT_TRUE(remote.editor.Start());
}

// A socket of our file name in the shared temporary folder, whoever made
// it, is neither taken over nor sent to.
TEST(SingleInstance, ASocketOfTheNameInTheTemporaryFolderIsNeverUsed)
{
    ScopedInstanceKey key;
    Session session;
    ScopedEnv runtime("XDG_RUNTIME_DIR", session.runtime.path());
    // The shared temporary folder, short enough for a socket whatever
    // TMPDIR the run was given.
    const QString shared = session.places.Path(QStringLiteral("shared"));
    MakeFolder(shared, kOpen);
    ScopedEnv temporary("TMPDIR", shared);
    QLocalServer planted;
    int plantedHeard = 0;
    QObject::connect(&planted, &QLocalServer::newConnection, [&] {
        while (QLocalSocket* socket = planted.nextPendingConnection()) {
            ++plantedHeard;
            socket->deleteLater();
        }
    });
    const QString plantedName = QFileInfo(TKvpmtStart::ServerPath()).fileName();
    QLocalServer::removeServer(plantedName);
    ASSERT_TRUE(planted.listen(plantedName));
    ASSERT_EQ(planted.fullServerName(), QDir::temp().filePath(plantedName));

    Listener first;
    ASSERT_TRUE(first.editor.Start());
    EXPECT_TRUE(HandedOver(first, QStringLiteral("/own/plan.pmt"))) << first.heard.join(u' ').toStdString();
    EXPECT_EQ(plantedHeard, 0);

    // The planted socket is still its maker's.
    QLocalSocket probe;
    probe.connectToServer(plantedName);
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

// Where the lock and socket go: the user's runtime folder as the system
// made it, else a folder of ours in /tmp, else one in the home's cache
// folder; a folder open to others, a link, a file, another user's or one
// whose socket path would not fit is passed over, never changed. Each
// time the guard holds: one editor runs, a second start hands its drawing
// over, and the files are in a folder of this user alone. Only with no
// such folder anywhere does each start run on its own, and says so.
TEST(SingleInstance, TheGuardsFolderIsTheUsersOwnWhereverItCanBeHad)
{
    ScopedInstanceKey key;
    enum class Run { Private, Missing, Open, Link, File, Long };
    enum class Squat { None, Open, Link, File, Private, RootMissing, RootFile };
    const struct {
        const char* what;
        Run run;
        Squat temp;
        Squat cache;
        bool otherUser;
        const char* expected;  // "run", "temp", "cache", or "" for no guard
    } cases[] = {
        {"the user's runtime folder", Run::Private, Squat::None, Squat::None, false, "run"},
        {"no runtime folder", Run::Missing, Squat::None, Squat::None, false, "temp"},
        {"runtime folder open to others", Run::Open, Squat::None, Squat::None, false, "temp"},
        {"runtime folder a link to a private one", Run::Link, Squat::None, Squat::None, false, "temp"},
        {"runtime folder a file", Run::File, Squat::None, Squat::None, false, "temp"},
        {"runtime folder too long for a socket", Run::Long, Squat::None, Squat::None, false, "temp"},
        {"our folder in /tmp already ours", Run::Missing, Squat::Private, Squat::None, false, "temp"},
        {"our folder in /tmp taken: open", Run::Missing, Squat::Open, Squat::None, false, "cache"},
        {"our folder in /tmp taken: a link", Run::Open, Squat::Link, Squat::None, false, "cache"},
        {"our folder in /tmp taken: a file", Run::Missing, Squat::File, Squat::None, false, "cache"},
        {"/tmp missing", Run::Missing, Squat::RootMissing, Squat::None, false, "cache"},
        {"/tmp a file", Run::Link, Squat::RootFile, Squat::None, false, "cache"},
        {"every folder taken", Run::Open, Squat::Open, Squat::Link, false, ""},
        {"our folder in /tmp taken and the home missing", Run::Missing, Squat::Open, Squat::RootMissing, false, ""},
        {"every folder another user's", Run::Private, Squat::Private, Squat::Private, true, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ScopedGuardPlaces places;
        const uint uid = c.otherUser ? ::geteuid() + 1 : ::geteuid();
        places.Places().user = uid;
        const QString own = QStringLiteral("siteplan-editor-%1").arg(uid);
        const QString mine = places.Path(QStringLiteral("mine"));
        MakeFolder(mine, kOwnerOnly);
        // What is there already, made by us: for another user's folders
        // that is someone else.
        auto put = [&](QFileDevice::Permissions folder, bool link, bool file, const QString& path) {
            if (link) {
                ASSERT_TRUE(QFile::link(mine, path));
            } else if (file) {
                ASSERT_TRUE(QFile(path).open(QIODevice::WriteOnly));
            } else if (folder) {
                MakeFolder(path, folder);
            }
        };
        auto place = [&](auto how, const QString& path) {
            using How = decltype(how);
            if constexpr (std::is_same_v<How, Run>) {
                put(how == Run::Private || how == Run::Long ? kOwnerOnly
                        : how == Run::Open                  ? QFileDevice::Permissions(0x7755)
                                                            : QFileDevice::Permissions(),
                    how == Run::Link, how == Run::File, path);
            } else {
                put(how == Squat::Private ? kOwnerOnly : how == Squat::Open ? kOpen : QFileDevice::Permissions(),
                    how == Squat::Link, how == Squat::File, path);
            }
        };
        TKvpmtStart::GuardPlaces& where = places.Places();
        if (c.run == Run::Long) {
            where.userRuntimeRoot = places.Path(QStringLiteral("run/") + QString(100, u'r'));
            MakeFolder(where.userRuntimeRoot, kOpen);
        }
        const QString runtime = where.userRuntimeRoot + u'/' + QString::number(uid);
        place(c.run, runtime);
        if (c.temp == Squat::RootMissing) {
            ASSERT_TRUE(QDir(where.temporaryRoot).removeRecursively());
        } else if (c.temp == Squat::RootFile) {
            ASSERT_TRUE(QDir(where.temporaryRoot).removeRecursively());
            ASSERT_TRUE(QFile(where.temporaryRoot).open(QIODevice::WriteOnly));
        }
        place(c.temp, where.temporaryRoot + u'/' + own);
        if (c.cache == Squat::RootMissing)
            ASSERT_TRUE(QDir(where.home).removeRecursively());
        else if (c.cache != Squat::None)
            MakeFolder(where.home + QStringLiteral("/.cache"), kOpen);
        place(c.cache, where.home + QStringLiteral("/.cache/") + own);
        places.Apply();

        const QString expected = QString::fromLatin1(c.expected);
        const QString folder = TKvpmtStart::InstanceFolder();
        // A missing /tmp is not made.
        EXPECT_EQ(QFileInfo(where.temporaryRoot).isDir(), c.temp != Squat::RootMissing && c.temp != Squat::RootFile);
        // Nor a missing home (a system account's "/nonexistent").
        EXPECT_EQ(QFileInfo::exists(where.home), c.cache != Squat::RootMissing);
        if (expected.isEmpty()) {
            EXPECT_EQ(folder, QString());
            platform::MessageRecorder messages;
            TKvpmtStart first;
            EXPECT_TRUE(first.Start());
            TKvpmtStart second;
            EXPECT_TRUE(second.Start(QStringLiteral("/x.pmt")));
            ASSERT_EQ(messages.Messages().size(), 2u);
            for (const auto& message : messages.Messages()) {
                EXPECT_EQ(message.caption, QStringLiteral("警告"));
                EXPECT_TRUE(message.text.contains(QStringLiteral("无法防止本程序重复运行"))) << message.text.toStdString();
            }
            EXPECT_TRUE(QDir(mine).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System));
            continue;
        }
        const QString parent = expected == QStringLiteral("run") ? where.userRuntimeRoot
            : expected == QStringLiteral("temp")                 ? where.temporaryRoot
                                                                 : where.home + QStringLiteral("/.cache");
        EXPECT_EQ(folder, parent + u'/' + (expected == QStringLiteral("run") ? QString::number(uid) : own));
        struct stat info {};
        ASSERT_EQ(::lstat(QFile::encodeName(folder).constData(), &info), 0);
        EXPECT_TRUE(S_ISDIR(info.st_mode));
        EXPECT_EQ(info.st_mode & 0777, 0700u);
        EXPECT_EQ(info.st_uid, ::geteuid());
        Listener first;
        ASSERT_TRUE(first.editor.Start());
        EXPECT_EQ(QFileInfo(TKvpmtStart::ServerPath()).absolutePath(), folder);
        EXPECT_EQ(QFileInfo(TKvpmtStart::LockPath()).absolutePath(), folder);
        EXPECT_TRUE(HandedOver(first, QStringLiteral("/plans/a.pmt"))) << first.heard.join(u' ').toStdString();
        // Nothing of ours where a link led, and a folder passed over is
        // left as it was.
        EXPECT_TRUE(QDir(mine).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System));
        if (expected != QStringLiteral("run") && c.run == Run::Open) {
            EXPECT_EQ(QFileInfo(runtime).permissions() & QFileDevice::Permissions(0x0077), QFileDevice::Permissions(0x0055));
        }
    }
}

// A long key (a long user name) and a runtime folder where only a short
// name fits: the socket's path stays within a local socket's address.
TEST(SingleInstance, TheSocketsPathFitsALocalSocketsAddressWhateverTheKey)
{
    const QString longKey(300, u'k');
    ScopedEnv key("SPE_INSTANCE_KEY", longKey);
    ScopedGuardPlaces places;
    const QString uid = QString::number(::geteuid());
    places.Places().userRuntimeRoot = places.Path(QString(70 - places.Path(QString()).size() - uid.size() - 2, u'r'));
    const QString runtimeFolder = places.Places().userRuntimeRoot + u'/' + uid;
    ASSERT_EQ(runtimeFolder.size(), 70);
    MakeFolder(runtimeFolder, kOwnerOnly);
    places.Apply();
    EXPECT_EQ(TKvpmtStart::InstanceFolder(), runtimeFolder);
    EXPECT_LT(QFile::encodeName(TKvpmtStart::ServerPath()).size(), qsizetype(sizeof(sockaddr_un::sun_path)));
    Listener first;
    ASSERT_TRUE(first.editor.Start());
    EXPECT_TRUE(HandedOver(first, QStringLiteral("/plans/long.pmt"))) << first.heard.join(u' ').toStdString();
    // Another key has other files.
    const QString socket = TKvpmtStart::ServerPath();
    key.Set(longKey + u'x');
    EXPECT_NE(TKvpmtStart::ServerPath(), socket);
}

// A file name may hold any character but the NUL byte: each is handed over
// whole, as one drawing.
TEST(SingleInstance, AnyFileNameIsHandedOverWhole)
{
    ScopedInstanceKey key;
    Session session;
    ScopedEnv runtime("XDG_RUNTIME_DIR", session.runtime.path());
    Listener first;
    ASSERT_TRUE(first.editor.Start());
    for (const QString& path : {QStringLiteral("/plans/two\nlines.pmt"), QStringLiteral("/plans/ends in a break\n"),
                                QStringLiteral("/plans/\r\n\n.pmt"), QStringLiteral("/plans/平面\t图 .pmt")}) {
        SCOPED_TRACE(path.toStdString());
        first.heard.clear();
        EXPECT_TRUE(HandedOver(first, path)) << first.heard.join(u'|').toStdString();
    }
}

// Two starts at once: the first holds the lock a moment before it listens.
// The second waits for its socket and hands its drawing over, instead of
// ending with it unheard.
TEST(SingleInstance, AStartFindingTheLockHeldWaitsForItsHolderToListen)
{
    ScopedInstanceKey key;
    Session session;
    ScopedEnv runtime("XDG_RUNTIME_DIR", session.runtime.path());
    QLockFile held(TKvpmtStart::LockPath());
    ASSERT_TRUE(held.tryLock(0));
    const QByteArray socketPath = QFile::encodeName(TKvpmtStart::ServerPath());

    // The holder listens 300 ms late; a plain socket, as no event loop runs
    // while the second start waits.
    const int listener = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(listener, 0);
    std::thread late([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        memcpy(address.sun_path, socketPath.constData(), socketPath.size());
        if (::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0)
            ::listen(listener, 4);
    });
    {
        platform::MessageRecorder messages;
        TKvpmtStart second;
        EXPECT_FALSE(second.Start(QStringLiteral("/plans/at once.pmt")));
        ASSERT_EQ(messages.Messages().size(), 1u);
        EXPECT_EQ(messages.Messages()[0].text, QStringLiteral("该程序已经运行!"));
    }
    late.join();
    pollfd waiting{listener, POLLIN, 0};
    ASSERT_EQ(::poll(&waiting, 1, 2000), 1) << "the drawing was never handed over";
    const int connection = ::accept(listener, nullptr, nullptr);
    ASSERT_GE(connection, 0);
    QByteArray heard;
    char buffer[256];
    for (ssize_t n; (n = ::read(connection, buffer, sizeof buffer)) > 0;)
        heard.append(buffer, n);
    ::close(connection);
    ::close(listener);
    EXPECT_EQ(heard, TKvpmtStart::HandOverBytes(QStringLiteral("/plans/at once.pmt")));
    QFile::remove(QFile::decodeName(socketPath));

    // A live holder that never listens (its socket removed under it) is
    // still the editor of this display: after the wait the start is refused
    // like any second start, never run as a second editor.
    platform::MessageRecorder messages;
    TKvpmtStart deaf;
    EXPECT_FALSE(deaf.Start(QStringLiteral("/plans/deaf.pmt")));
    ASSERT_EQ(messages.Messages().size(), 1u);
    EXPECT_EQ(messages.Messages()[0].text, QStringLiteral("该程序已经运行!"));
    EXPECT_TRUE(QFileInfo::exists(TKvpmtStart::LockPath()));
}

// A lock file no live process holds is taken over, and the start becomes
// the editor that later starts hand over to: one whose process id is a
// live process of the same name now (an editor of another display), and
// one left empty.
TEST(SingleInstance, ALockNoLiveProcessHoldsIsTakenOver)
{
    QByteArray ofThisProcess;
    {
        // What a lock of this process says, left without its holder.
        QTemporaryDir elsewhere;
        QLockFile other(elsewhere.filePath(QStringLiteral("other.lock")));
        ASSERT_TRUE(other.tryLock(0));
        QFile written(elsewhere.filePath(QStringLiteral("other.lock")));
        ASSERT_TRUE(written.open(QIODevice::ReadOnly));
        ofThisProcess = written.readAll();
    }
    ASSERT_FALSE(ofThisProcess.isEmpty());
    for (const QByteArray& left : {ofThisProcess, QByteArray()}) {
        SCOPED_TRACE(left.size());
        ScopedInstanceKey key;
        Session session;
        ScopedEnv runtime("XDG_RUNTIME_DIR", session.runtime.path());
        QFile lock(TKvpmtStart::LockPath());
        ASSERT_TRUE(lock.open(QIODevice::WriteOnly));
        lock.write(left);
        lock.close();

        Listener first;
        ASSERT_TRUE(first.editor.Start());
        EXPECT_TRUE(HandedOver(first, QStringLiteral("/plans/after.pmt"))) << first.heard.join(u'|').toStdString();
    }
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

// ---------------------------------------------------------------------------
// Drawings handed over to a running editor with real dialogs

// Answers each modal dialog once its nested loop has run for a while (long
// enough for a connection that ended meanwhile to be torn down there):
// message boxes by OK, the new drawing's settings by 确定.
class DialogAnswerer {
public:
    DialogAnswerer()
    {
        timer_.setInterval(20);
        QObject::connect(&timer_, &QTimer::timeout, [this] { Tick(); });
        timer_.start();
    }
    QStringList answered;
    // Runs once, when the next dialog is up.
    std::function<void()> whileUp;

private:
    void Tick()
    {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal) {
            ticks_ = 0;
            return;
        }
        if (++ticks_ == 1 && whileUp)
            std::exchange(whileUp, {})();
        if (ticks_ < 10)
            return;
        ticks_ = 0;
        if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            answered << box->text();
            box->button(QMessageBox::Ok)->click();
        } else if (auto* settings = qobject_cast<Tsetpmtgrafm*>(modal)) {
            answered << settings->windowTitle();
            settings->okbut()->click();
        }
    }
    QTimer timer_;
    int ticks_ = 0;
};

// The road of a second start: a connection that sends the path and ends
// at once.
void SendAndHangUp(const QString& path)
{
    QLocalSocket socket;
    socket.connectToServer(TKvpmtStart::ServerPath());
    ASSERT_TRUE(socket.waitForConnected(5000));
    socket.write(TKvpmtStart::HandOverBytes(path));
    ASSERT_TRUE(socket.waitForBytesWritten(5000));
    socket.disconnectFromServer();
}

class HandedOverDrawingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        previousHandler_ = platform::SetMessageHandler(app::ShowMessageBox);
        // An empty symbol library, so the start says nothing the test must answer.
        ASSERT_TRUE(QDir().mkpath(QFileInfo(SymbolLibraryPath()).path()));
        ASSERT_TRUE(platform::CreateLibraryIndexFile(SymbolLibraryPath()));
        // Qt's print dialog on its PDF printer, whatever queues this machine has.
        device_.setOutputFormat(QPrinter::PdfFormat);
        device_.setOutputFileName(data_.Path(QStringLiteral("print.pdf")));
        previousPrinterDialogs_ = TKvPrinter::SetDialogRunner(nullptr);
        app::InstallPrinterDialogs();
        main_ = std::make_unique<Tmainfm>(nullptr, std::make_unique<NoPrintQueues>(&device_));
        app::InstallNewDrawingSettings(*main_);
    }
    void TearDown() override
    {
        // Closing asks about every changed drawing: no.
        platform::SetMessageHandler([](const platform::MessageRequest&) { return platform::MessageResult::No; });
        main_.reset();
        platform::SetMessageHandler(std::move(previousHandler_));
        TKvPrinter::SetDialogRunner(std::move(previousPrinterDialogs_));
    }
    QString WritePlan(const QString& name, int lines)
    {
        Tpmtgra drawing;
        for (int i = 0; i < lines; ++i)
            drawing.AddEntity(std::make_unique<CLine>(TPosition2D(0, i), TPosition2D(10, i)));
        const QString path = data_.Path(name);
        EXPECT_TRUE(drawing.SaveAs(path));
        return path;
    }
    QStringList Captions() const
    {
        QStringList captions;
        for (Tpmtfm* window : main_->Documents())
            captions << window->windowTitle();
        return captions;
    }

    ScopedInstanceKey key_;
    Session session_;
    ScopedEnv runtime_{"XDG_RUNTIME_DIR", session_.runtime.path()};
    apptest::ScopedDataFolder data_;
    platform::MessageHandler previousHandler_;
    QPrinter device_;
    TKvPrinter::DialogRunner previousPrinterDialogs_;
    std::unique_ptr<Tmainfm> main_;
};

// Opening a handed-over name that has no file (the new drawing's settings)
// or a damaged file (a message box) runs a nested loop, in which the second
// start's connection ends; the editor lives on with its drawings, serves
// the next start, and its maximised window stays maximised.
TEST_F(HandedOverDrawingTest, AMissingOrDamagedDrawingIsAnsweredAndTheEditorLivesOn)
{
    const QString plan = WritePlan(QStringLiteral("现场.pmt"), 3);
    const QString later = WritePlan(QStringLiteral("later.pmt"), 1);
    const QString missing = data_.Path(QStringLiteral("新 平面图.pmt"));
    const QString damaged = data_.Path(QStringLiteral("damaged.pmt"));
    QFile bytes(damaged);
    ASSERT_TRUE(bytes.open(QIODevice::WriteOnly));
    bytes.write("not a drawing");
    bytes.close();

    TKvpmtStart start;
    ASSERT_TRUE(start.Start());
    start.ShowMainWindow(*main_, plan);
    ASSERT_EQ(Captions(), QStringList({plan}));
    // An unsaved change in the open drawing.
    Tpmtfm* window = main_->Documents().front();
    window->GetDrawing()->AddEntity(std::make_unique<CLine>(TPosition2D(0, 0), TPosition2D(5, 5)));
    ASSERT_TRUE(main_->isMaximized());

    DialogAnswerer answerer;
    const struct {
        QString path;
        QString answered;
        QStringList captions;
    } cases[] = {
        {missing, QStringLiteral("总图设置"), {plan, missing}},
        {damaged, QStringLiteral("不能打开此文件!"), {plan, missing}},
        {missing + QStringLiteral("x"), QStringLiteral("总图设置"), {plan, missing, missing + QStringLiteral("x")}},
        {later, QString(), {plan, missing, missing + QStringLiteral("x"), later}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        const qsizetype before = answerer.answered.size();
        SendAndHangUp(c.path);
        WaitFor([&] { return Captions() == c.captions && answerer.answered.size() == before + !c.answered.isEmpty(); });
        EXPECT_EQ(answerer.answered.mid(before), c.answered.isEmpty() ? QStringList() : QStringList({c.answered}));
        EXPECT_EQ(Captions(), c.captions);
        EXPECT_TRUE(main_->isMaximized());
    }
    EXPECT_EQ(main_->Documents().front()->GetDrawing()->GetCount(), 4);
    EXPECT_EQ(main_->Documents().front(), window);

    // A start heard while a drawing's dialog is up waits for it: no second
    // dialog over the first, the drawings in the order of the starts.
    const QString another = data_.Path(QStringLiteral("另一个.pmt"));
    const QString meanwhile = WritePlan(QStringLiteral("meanwhile.pmt"), 1);
    const qsizetype before = answerer.answered.size();
    answerer.whileUp = [&] { SendAndHangUp(meanwhile); };
    SendAndHangUp(another);
    WaitFor([&] { return Captions().size() == 6; });
    EXPECT_EQ(Captions().mid(4), QStringList({another, meanwhile}));
    EXPECT_EQ(answerer.answered.mid(before), QStringList({QStringLiteral("总图设置")}));

    // A minimised editor comes back as it was before: maximised.
    const QString third = WritePlan(QStringLiteral("third.pmt"), 2);
    main_->showMinimized();
    ASSERT_TRUE(main_->isMinimized());
    SendAndHangUp(third);
    WaitFor([&] { return Captions().size() == 7; });
    EXPECT_EQ(Captions().last(), third);
    EXPECT_FALSE(main_->isMinimized());
    EXPECT_TRUE(main_->isMaximized());
}

// A handed-over drawing whose opening throws is shown as an error; the
// drawings handed over after it still open.
TEST_F(HandedOverDrawingTest, ADrawingThatFailsToOpenLeavesTheLaterOnesOpening)
{
    const QString later = WritePlan(QStringLiteral("later.pmt"), 1);
    TKvpmtStart start;
    ASSERT_TRUE(start.Start());
    start.ShowMainWindow(*main_, QString());
    int asked = 0;
    main_->SetNewDrawingHook([&](Tpmtgra&) -> bool {
        ++asked;
        throw std::runtime_error("no settings");
    });
    DialogAnswerer answerer;
    SendAndHangUp(data_.Path(QStringLiteral("新 平面图.pmt")));
    WaitFor([&] { return !answerer.answered.isEmpty(); });
    SendAndHangUp(later);
    WaitFor([&] { return !Captions().isEmpty(); });
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(answerer.answered, QStringList({QStringLiteral("no settings")}));
    EXPECT_EQ(Captions(), QStringList({later}));
}

// Drawings handed over during the splash open in turn once the window is
// up; a start heard while one of them asks for its settings waits for it
// like any other.
TEST_F(HandedOverDrawingTest, DrawingsHandedOverDuringTheSplashKeepTheirTurn)
{
    const QString plan = WritePlan(QStringLiteral("现场.pmt"), 1);
    const QString missing = data_.Path(QStringLiteral("新 平面图.pmt"));
    const QString early = WritePlan(QStringLiteral("early.pmt"), 1);
    const QString later = WritePlan(QStringLiteral("later.pmt"), 1);

    TKvpmtStart start;
    QStringList heard;
    start.SetRequestObserver([&](const QString& path) { heard << path; });
    ASSERT_TRUE(start.Start());
    SendAndHangUp(missing);
    SendAndHangUp(early);
    WaitFor([&] { return heard.size() == 2; });
    ASSERT_EQ(heard, QStringList({missing, early}));

    DialogAnswerer answerer;
    answerer.whileUp = [&] { SendAndHangUp(later); };
    start.ShowMainWindow(*main_, plan);
    WaitFor([&] { return Captions().size() == 4; });
    EXPECT_EQ(Captions(), QStringList({plan, missing, early, later})) << Captions().join(u'|').toStdString();
    EXPECT_EQ(answerer.answered, QStringList({QStringLiteral("总图设置")}));
}

// A user's part, played from inside the dialogs' nested loops: each step
// waits for its moment, then acts. A step that waits for seconds rejects
// the dialog on top (closes the menu), so a fault never hangs the test.
class UserScript {
public:
    struct Step {
        std::function<bool()> ready;
        std::function<void()> act;
    };
    explicit UserScript(std::vector<Step> steps) : steps_(std::move(steps))
    {
        timer_.setInterval(20);
        QObject::connect(&timer_, &QTimer::timeout, [this] { Tick(); });
        timer_.start();
        since_.start();
    }
    bool Done() const { return next_ == steps_.size(); }
    QStringList stuck;

private:
    void Tick()
    {
        if (Done() || acting_)
            return;
        if (steps_[next_].ready()) {
            acting_ = true;
            steps_[next_++].act();
            acting_ = false;
            since_.restart();
        } else if (since_.elapsed() > 8000) {
            since_.restart();
            if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
                stuck << QString::fromLatin1(dialog->metaObject()->className());
                dialog->reject();
            } else if (QWidget* popup = QApplication::activePopupWidget()) {
                stuck << QString::fromLatin1(popup->metaObject()->className());
                popup->close();
            }
        }
    }
    std::vector<Step> steps_;
    size_t next_ = 0;
    bool acting_ = false;
    QTimer timer_;
    QElapsedTimer since_;
};

// Runs an answer from the event loop once the step that chose it has
// returned: a click that ends a dialog then ends its loop as a user's would.
void Later(QObject* context, std::function<void()> action)
{
    QTimer::singleShot(0, context, std::move(action));
}

int VisibleSettingsDialogs()
{
    int shown = 0;
    for (QWidget* window : QApplication::topLevelWidgets())
        shown += qobject_cast<Tsetpmtgrafm*>(window) && window->isVisible();
    return shown;
}

// The user's own dialog or menu is up when later starts hand drawings over
// (a name without a file among them, which asks for its settings): they
// wait, none opens inside it, and nothing is raised over it. Once it is
// gone they open in the order they were heard, with one heard while the
// first of them asks for its settings, each dialog after the one before.
TEST_F(HandedOverDrawingTest, DrawingsHandedOverWhileTheUsersDialogIsUpOpenAfterIt)
{
    const QString plan = WritePlan(QStringLiteral("现场.pmt"), 2);
    const QString damaged = data_.Path(QStringLiteral("damaged.pmt"));
    data_.Write(QStringLiteral("damaged.pmt"), "not a drawing");
    TKvpmtStart start;
    ASSERT_TRUE(start.Start());
    start.ShowMainWindow(*main_, plan);
    ASSERT_EQ(Captions(), QStringList({plan}));

    const struct {
        const char* what;
        std::function<void()> open;           // the user's road to it
        std::function<QWidget*()> users;      // the user's dialog or menu once up
        std::function<void(QWidget&)> close;  // the user's answer
        int ownDrawings;                      // drawings the user's road opens
    } cases[] = {
        {"总图设置 of 新建", [&] { main_->Action(QStringLiteral("filenew"))->trigger(); },
         [] { return qobject_cast<Tsetpmtgrafm*>(QApplication::activeModalWidget()); },
         [](QWidget& dialog) { static_cast<Tsetpmtgrafm&>(dialog).okbut()->click(); }, 1},
        {"a message box", [&] { main_->OpenDrawingFile(damaged); },
         [] { return qobject_cast<QMessageBox*>(QApplication::activeModalWidget()); },
         [](QWidget& box) { static_cast<QMessageBox&>(box).button(QMessageBox::Ok)->click(); }, 0},
        {"the print dialog", [&] { main_->RunCommand(QStringLiteral("print")); },
         [] { return qobject_cast<QPrintDialog*>(QApplication::activeModalWidget()); },
         [](QWidget& dialog) { static_cast<QDialog&>(dialog).reject(); }, 0},
        {"a menu",
         [&] {
             main_->menuBar()->actions().constFirst()->menu()->popup(main_->mapToGlobal(QPoint(20, 20)));
         },
         [] { return QApplication::activePopupWidget(); }, [](QWidget& menu) { menu.close(); }, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const qsizetype before = Captions().size();
        const QString tag = QString::number(&c - cases);
        const QString missing = data_.Path(QStringLiteral("新图 ") + tag + QStringLiteral(".pmt"));
        const QString later = WritePlan(QStringLiteral("later ") + tag + QStringLiteral(".pmt"), 1);
        const QString meanwhile = WritePlan(QStringLiteral("meanwhile ") + tag + QStringLiteral(".pmt"), 1);

        QPointer<QWidget> users;
        QElapsedTimer waited;
        bool usersOnTop = false, activeKept = false;
        qsizetype openedWhileUp = -1;
        int settingsShown = -1;
        UserScript script({
            {[&] { return (users = c.users()) && users->isVisible() && users->isActiveWindow(); },
             [&] {
                 SendAndHangUp(missing);
                 SendAndHangUp(later);
                 waited.start();
             }},
            // Long enough for the hand-over to have come through several times.
            {[&] { return waited.elapsed() > 600; },
             [&] {
                 usersOnTop = c.users() == users;
                 activeKept = users && users->isActiveWindow();
                 openedWhileUp = Captions().size() - before;
                 settingsShown = VisibleSettingsDialogs();
                 Later(main_.get(), [&c, users] {
                     if (users)
                         c.close(*users);
                 });
             }},
            // The missing drawing asks for its settings: one more start then.
            {[&] {
                 auto* settings = qobject_cast<Tsetpmtgrafm*>(QApplication::activeModalWidget());
                 return settings && settings != users;
             },
             [&] {
                 SendAndHangUp(meanwhile);
                 auto* settings = qobject_cast<Tsetpmtgrafm*>(QApplication::activeModalWidget());
                 EXPECT_EQ(VisibleSettingsDialogs(), 1);
                 Later(settings, [settings] { settings->okbut()->click(); });
             }},
            {[&] { return Captions().size() >= before + c.ownDrawings + 3; }, [] {}},
        });
        QTimer::singleShot(0, main_.get(), c.open);
        WaitFor([&] { return script.Done(); });
        EXPECT_TRUE(script.Done());
        EXPECT_TRUE(script.stuck.isEmpty()) << script.stuck.join(u' ').toStdString();
        EXPECT_TRUE(usersOnTop);
        EXPECT_TRUE(activeKept);
        EXPECT_EQ(openedWhileUp, 0);
        // Only the user's own settings, when those are the user's dialog.
        EXPECT_EQ(settingsShown, c.ownDrawings);
        EXPECT_EQ(Captions().mid(before + c.ownDrawings), QStringList({missing, later, meanwhile}))
            << Captions().join(u'|').toStdString();
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    }
}

// A start heard while the quitting editor asks about its drawing: the
// editor closes what the user answered for but stays up with the drawing
// it was handed, instead of ending with it unopened.
TEST_F(HandedOverDrawingTest, ADrawingHandedOverWhileTheEditorQuitsKeepsItOpen)
{
    const QString plan = WritePlan(QStringLiteral("现场.pmt"), 1);
    const QString later = WritePlan(QStringLiteral("later.pmt"), 1);
    TKvpmtStart start;
    ASSERT_TRUE(start.Start());
    start.ShowMainWindow(*main_, plan);
    ASSERT_EQ(Captions(), QStringList({plan}));

    auto question = [] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        return box && box->windowTitle() == QStringLiteral("退出") ? box : nullptr;
    };
    UserScript script({
        {[&] { return question() != nullptr; }, [&] { SendAndHangUp(later); }},
        // Answered once the editor has heard the drawing, however slow the machine.
        {[&] { return start.HandOversWaiting() > 0 && question() != nullptr; },
         [&] {
             QPointer<QMessageBox> box = question();
             Later(main_.get(), [box] {
                 if (box)
                     box->button(QMessageBox::No)->click();
             });
         }},
        {[&] { return Captions() == QStringList({later}); }, [] {}},
    });
    QTimer::singleShot(0, main_.get(), [&] { main_->close(); });
    WaitFor([&] { return script.Done(); });
    EXPECT_TRUE(script.Done());
    EXPECT_TRUE(script.stuck.isEmpty()) << script.stuck.join(u' ').toStdString();
    EXPECT_EQ(Captions(), QStringList({later}));
    EXPECT_TRUE(main_->isVisible());

    // With nothing handed over, quitting ends the editor.
    platform::MessageRecorder answers(platform::MessageResult::No);
    EXPECT_TRUE(main_->close());
    EXPECT_FALSE(main_->isVisible());
}

}  // namespace
