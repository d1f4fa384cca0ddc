/*
 * Checks the update check from the download of a version file to the notice it leads to, against a
 * local web server. The first fixture runs TAutoUpdate directly with its own settings, the notice
 * tests build TfmSoftUpdate by hand, and the last fixture goes through TKvpmtStart and a settings
 * file. The check works on a thread of its own, so the tests wait for it with WaitFor and then
 * process events before they read a result. They also look at which requests reached the server
 * and whether the work folder is empty again.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>
#include <QToolButton>
#include <QUrl>
#include <functional>
#include <memory>
#include <mutex>
#include <set>

#include "app/main_window.h"
#include "app/startup.h"
#include "app/update_check.h"
#include "app/web_access.h"
#include "app_test_support.h"
#include "local_web_server.h"
#include "platform/user_messages.h"

// Qt's hook table for object tools: slot 3 hears every QObject made, slot 4
// every one destroyed.
extern Q_CORE_EXPORT quintptr qtHookData[];

namespace {

using apptest::WaitFor;

// The QObjects made while one lives that are still alive, on any thread.
class LiveObjects {
public:
    // Puts its own two functions into Qt's hook table and keeps the earlier entries, which are not
    // called while this object lives. There is one Current(), so only one LiveObjects may exist at
    // a time.
    LiveObjects()
    {
        std::lock_guard lock(Mutex());
        Current() = this;
        added_ = qtHookData[kAdd];
        removed_ = qtHookData[kRemove];
        qtHookData[kAdd] = reinterpret_cast<quintptr>(&Added);
        qtHookData[kRemove] = reinterpret_cast<quintptr>(&Removed);
    }
    // Puts the earlier hooks back. A callback that was already waiting for the lock then finds
    // Current() null and does nothing.
    ~LiveObjects()
    {
        std::lock_guard lock(Mutex());
        qtHookData[kAdd] = added_;
        qtHookData[kRemove] = removed_;
        Current() = nullptr;
    }
    // The class names of those alive.
    QStringList Names() const
    {
        // While the lock is held, a destruction on another thread waits in Removed, so the set
        // cannot change during the loop.
        std::lock_guard lock(Mutex());
        QStringList names;
        for (QObject* o : alive_)
            names << QString::fromLatin1(o->metaObject()->className());
        return names;
    }

private:
    static constexpr int kAdd = 3;
    static constexpr int kRemove = 4;
    // A local static is made on first use, and its initialisation is thread-safe, so a hook may
    // call this from any thread.
    static std::mutex& Mutex()
    {
        static std::mutex m;
        return m;
    }
    // Returns a reference to the pointer so that the constructor and destructor can assign it. The
    // hooks are plain functions without a this and find the set through it.
    static LiveObjects*& Current()
    {
        static LiveObjects* current = nullptr;
        return current;
    }
    // Called from QObject's constructor, before the derived part of the object exists, so only the
    // address is stored.
    static void Added(QObject* o)
    {
        std::lock_guard lock(Mutex());
        if (Current())
            Current()->alive_.insert(o);
    }
    // Erasing an object made before this LiveObjects existed finds nothing and changes nothing.
    static void Removed(QObject* o)
    {
        std::lock_guard lock(Mutex());
        if (Current())
            Current()->alive_.erase(o);
    }

    // Guarded by Mutex(), since objects of the check's thread and of the GUI thread both land
    // here.
    std::set<QObject*> alive_;
    quintptr added_ = 0;
    quintptr removed_ = 0;
};

// Builds the version file as INI text with CRLF line ends. An empty argument leaves its key in
// place with an empty value, which is a different case from a missing key.
QByteArray VersionFile(const QByteArray& fileVer, const QByteArray& page, const QByteArray& download)
{
    return "[filever]\r\nFileVer=" + fileVer + "\r\n[HTTP]\r\nhttp=" + page + "\r\n[DownLoadFile]\r\ndownloadfile=" +
           download + "\r\n";
}

// One address is http and the other https, so a shown notice covers both schemes. The openers in
// these tests only record the addresses.
const QByteArray kPage = "http://site.test/release.html";
const QByteArray kDownload = "https://site.test/files/setup-2.0.exe";

// Stays at false with empty addresses when the check never emits NewerReleaseFound.
struct Outcome {
    bool shown = false;
    QString page;
    QString download;
};

// Gives each test a program file with a known date, a server and an empty work folder apart from
// the program's folder, so that anything left behind can be seen.
class UpdateCheckTest : public ::testing::Test {
protected:
    // The program file's date is what the served FileVer is compared with: dated 2024-05-10, it
    // makes 20240511 later, 20240510 equal and 20240509 earlier.
    void SetUp() override
    {
        program_ = programFolder_.filePath(QStringLiteral("siteplan-editor"));
        QFile file(program_);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("program");
        file.flush();  // a later flush would date the file today
        // QFile can set the time only while the file is open, so this comes before close().
        ASSERT_TRUE(file.setFileTime(QDateTime(QDate(2024, 5, 10), QTime(12, 0)), QFileDevice::FileModificationTime));
        file.close();
        // A file of the user's that happens to have the version file's name.
        QFile mine(programFolder_.filePath(QStringLiteral("Flowbanben.txt")));
        ASSERT_TRUE(mine.open(QIODevice::WriteOnly));
        mine.write("mine");
    }

    TUpdateCheckSettings Settings() const
    {
        TUpdateCheckSettings settings;
        settings.baseAddress = server_.Base();
        settings.versionFileName = app::UpdateVersionFileName();
        settings.programPath = program_;
        settings.workFolder = work_.path();
        settings.timeoutMs = 20000;
        return settings;
    }

    // Runs one check to its end and returns what it announced. The receiver belongs to the calling
    // thread, so a signal emitted on the check's thread is queued for it and does not touch
    // outcome from there.
    Outcome Run(const TUpdateCheckSettings& settings)
    {
        Outcome outcome;
        QObject receiver;
        TAutoUpdate check(settings);
        QObject::connect(&check, &TAutoUpdate::NewerReleaseFound, &receiver,
                         [&](const QString& page, const QString& download) {
                             outcome.shown = true;
                             outcome.page = page;
                             outcome.download = download;
                         });
        check.start(QThread::IdlePriority);
        EXPECT_TRUE(WaitFor([&] { return check.isFinished(); }));
        // Delivers a signal still queued when the thread finished; without this, outcome could be
        // read too early.
        QCoreApplication::processEvents();
        return outcome;
    }

    // Nothing of the check stays behind, and the user's file is untouched.
    void ExpectNothingLeft(const std::string& label) const
    {
        EXPECT_TRUE(QDir(work_.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty()) << label;
        QFile mine(programFolder_.filePath(QStringLiteral("Flowbanben.txt")));
        ASSERT_TRUE(mine.open(QIODevice::ReadOnly)) << label;
        EXPECT_EQ(mine.readAll(), QByteArray("mine")) << label;
    }

    // Serves the tests that make a single check. The table tests create a server for each case
    // instead.
    apptest::LocalWebServer server_;
    QTemporaryDir programFolder_;
    QTemporaryDir work_;
    QString program_;
};

TEST_F(UpdateCheckTest, OnlyALaterDateWithWebAddressesShowsTheNotice)
{
    // The date alone would show the notice, so only the size can be what holds it back. The loop
    // stops at the first size above the limit, and the filler lines are INI comments.
    QByteArray padded = VersionFile("20240511", kPage, kDownload);
    while (padded.size() <= app::kWebReplyLimit)
        padded += "; filler line of a version file that has grown too large\r\n";
    apptest::LocalWebServer::Reply unsized;
    unsized.body = padded;
    // Without an announced length the check cannot refuse from the header and has to notice the
    // size while it reads.
    unsized.sendLength = false;

    struct Case {
        const char* label;
        QByteArray file;  // empty: nothing served (404)
        bool shown;
        apptest::LocalWebServer::Reply reply = {};
        // Chooses reply over file, for a case that needs more than a plain body.
        bool useReply = false;
    };
    // The refused cases differ from the first one in one respect each. For example, 2024-05-11
    // would be a later date if the dashes were accepted.
    const std::vector<Case> cases = {
        {"one day later", VersionFile("20240511", kPage, kDownload), true},
        {"a later year", VersionFile("20250101", kPage, kDownload), true},
        {"equal dates", VersionFile("20240510", kPage, kDownload), false},
        {"an earlier date", VersionFile("20240509", kPage, kDownload), false},
        {"no FileVer key", "[HTTP]\r\nhttp=" + kPage + "\r\n[DownLoadFile]\r\ndownloadfile=" + kDownload + "\r\n", false},
        {"empty FileVer", VersionFile("", kPage, kDownload), false},
        {"FileVer not a number", VersionFile("2024-05-11", kPage, kDownload), false},
        {"page address a local program", VersionFile("20240511", "file:///usr/bin/xterm", kDownload), false},
        {"download address a local path", VersionFile("20240511", kPage, "/usr/bin/xterm"), false},
        {"download address a script", VersionFile("20240511", kPage, "javascript:alert(1)"), false},
        {"download address missing", "[filever]\r\nFileVer=20240511\r\n[HTTP]\r\nhttp=" + kPage + "\r\n", false},
        {"missing on the server", QByteArray(), false},
        {"larger than the cap", padded, false},
        {"larger than the cap, no length given", QByteArray(), false, unsized, true},
    };
    for (const Case& c : cases) {
        // A new server for each case starts with an empty request log, so the exact comparison
        // below holds only this case's requests.
        apptest::LocalWebServer server;
        if (c.useReply)
            server.Serve(QStringLiteral("Flowbanben.txt"), c.reply);
        else if (!c.file.isEmpty())
            server.Serve(QStringLiteral("Flowbanben.txt"), c.file);
        TUpdateCheckSettings settings = Settings();
        settings.baseAddress = server.Base();
        const Outcome outcome = Run(settings);
        EXPECT_EQ(outcome.shown, c.shown) << c.label;
        if (c.shown) {
            EXPECT_EQ(outcome.page, QString::fromUtf8(kPage)) << c.label;
            EXPECT_EQ(outcome.download, QString::fromUtf8(kDownload)) << c.label;
        }
        // One request in every case, refused or not: nothing is retried, and the addresses named
        // in the file are not fetched.
        EXPECT_EQ(server.Requests(), QStringList({QStringLiteral("/Flowbanben.txt")})) << c.label;
        ExpectNothingLeft(c.label);
    }
}

// A site that moved its version file answers with a redirect: the check
// follows it on the same host only. Once the check has ended and the GUI
// thread's events have run, nothing the download made is left alive (the
// sanitizer build's leak check sees the same from its side).
TEST_F(UpdateCheckTest, ARedirectIsFollowedOnTheSameHostAndLeavesNothingAlive)
{
    struct Case {
        const char* label;
        int status;
        bool sameHost;
    };
    const Case cases[] = {
        {"moved permanently", 301, true}, {"found", 302, true},        {"temporary", 307, true},
        {"see other", 303, true},         {"to another host", 302, false},
    };
    // One check first: Qt makes some objects once per process.
    {
        apptest::LocalWebServer server;
        server.Serve(QStringLiteral("Flowbanben.txt"), VersionFile("20240511", kPage, kDownload));
        TUpdateCheckSettings settings = Settings();
        settings.baseAddress = server.Base();
        ASSERT_TRUE(Run(settings).shown);
    }
    for (const Case& c : cases) {
        for (int run = 0; run < 3; ++run) {
            // Declared outside the inner block, so that the server and all else made there is
            // destroyed before the names are read.
            LiveObjects live;
            {
                apptest::LocalWebServer server;
                apptest::LocalWebServer::Reply moved;
                moved.status = c.status;
                moved.body = "moved";
                // The other host is the same server under the name localhost and with the same
                // port. A followed redirect could therefore reach it and would appear in
                // Requests().
                const QString target = c.sameHost ? server.Url(QStringLiteral("new/Flowbanben.txt"))
                                                  : QStringLiteral("http://localhost:%1/new/Flowbanben.txt")
                                                        .arg(QUrl(server.Base()).port());
                moved.location = target.toUtf8();
                server.Serve(QStringLiteral("Flowbanben.txt"), moved);
                server.Serve(QStringLiteral("new/Flowbanben.txt"), VersionFile("20240511", kPage, kDownload));
                TUpdateCheckSettings settings = Settings();
                settings.baseAddress = server.Base();
                const Outcome outcome = Run(settings);
                EXPECT_EQ(outcome.shown, c.sameHost) << c.label;
                QStringList asked = {QStringLiteral("/Flowbanben.txt")};
                if (c.sameHost)
                    asked << QStringLiteral("/new/Flowbanben.txt");
                EXPECT_EQ(server.Requests(), asked) << c.label;
                ExpectNothingLeft(c.label);
            }
            // Qt's deferred clean-up runs on the GUI thread's events.
            WaitFor([&] { return live.Names().isEmpty(); }, 3000);
            // Comparing the names instead of a count makes a failure print the classes of the
            // objects left over.
            EXPECT_EQ(live.Names(), QStringList()) << c.label << " run " << run;
        }
    }
}

TEST_F(UpdateCheckTest, AnUnknownProgramDateShowsNothingAndAsksNothing)
{
    // A later version is on offer, so only the missing program file can keep the notice away. The
    // empty request log then shows that the program's date is looked up before the network is
    // used.
    server_.Serve(QStringLiteral("Flowbanben.txt"), VersionFile("20240511", kPage, kDownload));
    TUpdateCheckSettings settings = Settings();
    settings.programPath = programFolder_.filePath(QStringLiteral("no-such-program"));
    EXPECT_FALSE(Run(settings).shown);
    EXPECT_TRUE(server_.Requests().isEmpty());
    ExpectNothingLeft("unknown date");
}

TEST_F(UpdateCheckTest, AStalledServerTimesOutAndShowsNothing)
{
    server_.Stall(QStringLiteral("Flowbanben.txt"));
    TUpdateCheckSettings settings = Settings();
    // Long enough for the request to reach a busy test server first.
    settings.timeoutMs = 5000;
    EXPECT_FALSE(Run(settings).shown);
    // Exactly one request: the check did get as far as the server, and it did not try again after
    // the time-out.
    EXPECT_EQ(server_.Count(QStringLiteral("Flowbanben.txt")), 1);
    ExpectNothingLeft("stalled");
}

TEST_F(UpdateCheckTest, CancelEndsAStalledCheckAtOnce)
{
    server_.Stall(QStringLiteral("Flowbanben.txt"));
    TUpdateCheckSettings settings = Settings();
    // Ten minutes, so the check cannot end through its time-out while the test waits.
    settings.timeoutMs = 600000;
    bool shown = false;
    TAutoUpdate check(settings);
    QObject::connect(&check, &TAutoUpdate::NewerReleaseFound, &check, [&] { shown = true; });
    check.start();
    // Cancel must hit a check that is already waiting for the reply; called sooner, it would test
    // a check that had not yet asked.
    ASSERT_TRUE(WaitFor([&] { return server_.Count(QStringLiteral("Flowbanben.txt")) == 1; }));
    check.Cancel();
    // Far less than the ten-minute time-out.
    EXPECT_TRUE(WaitFor([&] { return check.isFinished(); }));
    // A signal emitted before the cancel took effect would still be queued, and would set shown
    // here.
    QCoreApplication::processEvents();
    EXPECT_FALSE(shown);
    ExpectNothingLeft("cancelled");
}

TEST(UpdateNotice, ShowsBothAddressesAndOpensThemThroughTheOpener)
{
    QStringList opened;
    // Takes the place of a browser: it records each address and reports success.
    TfmSoftUpdate notice(QString::fromUtf8(kPage), QString::fromUtf8(kDownload), [&](const QString& address) {
        opened << address;
        return true;
    });
    EXPECT_EQ(notice.windowTitle(), QStringLiteral("软件更新"));
    EXPECT_EQ(notice.size(), QSize(396, 176));
    EXPECT_EQ(notice.parent(), nullptr);
    auto* http = notice.findChild<QToolButton*>(QStringLiteral("btnHttp"));
    auto* download = notice.findChild<QToolButton*>(QStringLiteral("btnDownloadfile"));
    auto* ok = notice.findChild<QToolButton*>(QStringLiteral("btnOk"));
    // Asserted before the pointers are used, as findChild returns null for a name it does not
    // find.
    ASSERT_TRUE(http && download && ok);
    EXPECT_EQ(download->text(), QStringLiteral("或直接点击这里"));
    EXPECT_EQ(ok->text(), QStringLiteral("退出"));
    EXPECT_TRUE(http->text().contains(QStringLiteral("site.test")));
    EXPECT_EQ(notice.findChild<QLabel*>(QStringLiteral("lblHttp"))->text(), QString::fromUtf8(kPage));
    EXPECT_EQ(notice.findChild<QLabel*>(QStringLiteral("lblDownloadfile"))->text(), QString::fromUtf8(kDownload));

    notice.show();
    http->click();
    download->click();
    EXPECT_EQ(opened, QStringList({QString::fromUtf8(kPage), QString::fromUtf8(kDownload)}));
    ok->click();
    EXPECT_FALSE(notice.isVisible());
}

TEST(UpdateNotice, NeverOpensAnAddressThatIsNotHttp)
{
    int opened = 0;
    const auto opener = [&](const QString&) {
        ++opened;
        return true;
    };
    // Besides other schemes and a bare path, the list has http addresses that must fail too: one
    // with no host, one with a space in the host, and the empty string.
    for (const QString& address : {QStringLiteral("file:///usr/bin/xterm"), QStringLiteral("/usr/bin/xterm"),
                                   QStringLiteral("smb://host/share/setup.exe"), QStringLiteral("http://"),
                                   QStringLiteral("http://a b.test/"), QString()}) {
        TfmSoftUpdate notice(address, address, opener);
        EXPECT_FALSE(notice.findChild<QToolButton*>(QStringLiteral("btnHttp"))->isEnabled()) << address.toStdString();
        // Called directly because a disabled button ignores clicks; the handlers have to refuse
        // the address by themselves.
        notice.btnHttpClick();
        notice.btnDownloadfileClick();
    }
    EXPECT_EQ(opened, 0);
}

// Start-up: the site address comes from the settings file.
class StartUpdateCheckTest : public ::testing::Test {
protected:
    // Writes the settings file that start-up reads the site address from, so it has to run before
    // StartUpdateCheck().
    void Configure(const QString& base)
    {
        data_.Write(QStringLiteral("kvpmtIniFile.INI"),
                    QStringLiteral("[menuname]\r\n0=-1\r\n[update]\r\naddress=%1\r\n").arg(base).toUtf8());
    }
    // Changes only the work folder and the time-out; the rest of the settings stay as start-up
    // made them. The callback keeps this, so the fixture must outlive start.
    void Tune(TKvpmtStart& start, int timeoutMs = 20000)
    {
        start.SetUpdateCheckTuning([this, timeoutMs](TUpdateCheckSettings& settings) {
            settings.workFolder = work_.path();
            settings.timeoutMs = timeoutMs;
        });
    }
    bool WorkFolderEmpty() const
    {
        return QDir(work_.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty();
    }

    apptest::ScopedDataFolder data_;
    apptest::LocalWebServer server_;
    QTemporaryDir work_;
    platform::MessageRecorder messages_{platform::MessageResult::No};
};

TEST_F(StartUpdateCheckTest, ANewerReleaseShowsTheNoticeWhoseButtonsOpenThroughTheMainWindow)
{
    // Later than any build of the program file.
    server_.Serve(QStringLiteral("Flowbanben.txt"), VersionFile("99991231", kPage, kDownload));
    Configure(server_.Base());
    Tmainfm main;
    QStringList opened;
    // The notice's buttons are expected to end here, so a filled list proves the way from the
    // notice through start-up to the main window.
    main.SetUrlOpener([&](const QString& address) {
        opened << address;
        return true;
    });
    TKvpmtStart start;
    Tune(start);
    start.Listen(main);
    QStringList notices;
    // Stands in for running the notice modally: it shows it, clicks both addresses and then closes
    // it, all before it returns.
    start.SetUpdateNoticeRunner([&](TfmSoftUpdate& notice) {
        notices << notice.windowTitle();
        notice.show();
        notice.findChild<QToolButton*>(QStringLiteral("btnHttp"))->click();
        notice.findChild<QToolButton*>(QStringLiteral("btnDownloadfile"))->click();
        notice.findChild<QToolButton*>(QStringLiteral("btnOk"))->click();
    });
    start.StartUpdateCheck();
    ASSERT_NE(start.UpdateCheck(), nullptr);
    ASSERT_TRUE(WaitFor([&] { return !notices.isEmpty(); }));
    EXPECT_EQ(notices, QStringList({QStringLiteral("软件更新")}));
    EXPECT_EQ(opened, QStringList({QString::fromUtf8(kPage), QString::fromUtf8(kDownload)}));
    // The finished check frees itself.
    EXPECT_TRUE(WaitFor([&] { return start.UpdateCheck() == nullptr; }));
    EXPECT_TRUE(WorkFolderEmpty());
}

TEST_F(StartUpdateCheckTest, NoCheckWithoutASiteAddressOrWithTheBrandingFile)
{
    server_.Serve(QStringLiteral("Flowbanben.txt"), VersionFile("99991231", kPage, kDownload));
    {
        // Nothing configured by default.
        TKvpmtStart start;
        start.StartUpdateCheck();
        EXPECT_EQ(start.UpdateCheck(), nullptr);
    }
    // Addresses that are set but are not http or https must not start a check either.
    for (const QString& notWeb : {QStringLiteral("file:///tmp/"), QStringLiteral("ftp://127.0.0.1/")}) {
        Configure(notWeb);
        TKvpmtStart start;
        start.StartUpdateCheck();
        EXPECT_EQ(start.UpdateCheck(), nullptr) << notWeb.toStdString();
    }
    Configure(server_.Base());
    // The address is valid by now, so the presence of this file alone has to stop the check.
    data_.Write(QStringLiteral("kvsoftname.ini"), "[softname]\r\nname=x\r\n");
    TKvpmtStart start;
    start.StartUpdateCheck();
    EXPECT_EQ(start.UpdateCheck(), nullptr);
    // Gives queued work a chance to run before the log is read; an empty log then covers all the
    // attempts above.
    QCoreApplication::processEvents();
    EXPECT_TRUE(server_.Requests().isEmpty());
}

TEST_F(StartUpdateCheckTest, EndingStartUpWhileTheServerStallsWaitsForNothing)
{
    server_.Stall(QStringLiteral("Flowbanben.txt"));
    Configure(server_.Base());
    // Held by pointer so that the test can destroy it in the middle of a check.
    auto start = std::make_unique<TKvpmtStart>();
    Tune(*start, 600000);
    int notices = 0;
    start->SetUpdateNoticeRunner([&](TfmSoftUpdate&) { ++notices; });
    start->StartUpdateCheck();
    // Without this wait, start-up could be destroyed before the request is out, and the stall
    // would not be tested.
    ASSERT_TRUE(WaitFor([&] { return server_.Count(QStringLiteral("Flowbanben.txt")) == 1; }));
    // A QPointer turns null when its object is destroyed, so it can still be asked after start is
    // gone.
    QPointer<TAutoUpdate> check = start->UpdateCheck();
    ASSERT_TRUE(check);
    // The ten-minute time-out would hold this test far past its limit.
    start.reset();
    // Null straight after the reset, with no events processed in between: destroying start-up has
    // destroyed the check as well.
    EXPECT_TRUE(check.isNull());
    // A notice still queued would run here and be counted.
    QCoreApplication::processEvents();
    EXPECT_EQ(notices, 0);
    EXPECT_TRUE(WorkFolderEmpty());
}

}  // namespace
