// The editor under a real X server: what the window system shows as the
// main window's title.
#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUuid>

#include "app/branding.h"
#include "app/startup.h"
#include "document/drawing.h"
#include "entity/line.h"

namespace {

#ifdef SPE_EDITOR_PATH

// Names of the top-level windows of the editor on `display`, as xwininfo
// reads them from the server.
QStringList EditorWindowNames(const QString& xwininfo, const QString& display)
{
    QProcess list;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("DISPLAY", display);
    env.insert("LC_ALL", "C.UTF-8");
    list.setProcessEnvironment(env);
    list.start(xwininfo, {"-root", "-tree"});
    // A window gone while the tree is walked ends xwininfo with an X error
    // and a listing cut short: none at all, the caller reads again.
    if (!list.waitForFinished(10000) || list.exitStatus() != QProcess::NormalExit || list.exitCode() != 0)
        return {};
    static const QRegularExpression line(QStringLiteral("^\\s*0x[0-9a-f]+ \"(.*)\": \\(\"siteplan-editor\""));
    QStringList names;
    for (const QString& text : QString::fromUtf8(list.readAllStandardOutput()).split(u'\n')) {
        const QRegularExpressionMatch match = line.match(text);
        if (match.hasMatch())
            names << match.captured(1);
    }
    return names;
}

// Kills the editor. Its lock and socket stay behind in the guard's folder,
// where the user's editors look: removed, so test runs leave nothing there.
void KillEditor(QProcess& editor)
{
    const qint64 pid = editor.processId();
    editor.kill();
    editor.waitForFinished(10000);
    const QDir folder(TKvpmtStart::InstanceFolder());
    for (const QString& name : folder.entryList({QStringLiteral("spe-*.lock")}, QDir::Files)) {
        QFile lock(folder.filePath(name));
        if (pid > 0 && lock.open(QIODevice::ReadOnly) && lock.readLine().trimmed().toLongLong() == pid) {
            lock.close();
            QFile::remove(folder.filePath(name.chopped(5) + QStringLiteral(".socket")));
            QFile::remove(folder.filePath(name));
        }
    }
}

// An X server of its own: it picks a free display and writes its number.
struct XServer {
    QProcess process;
    QString display;

    bool Start(const QString& xvfb)
    {
        // Without -noreset the server starts over whenever its last client
        // leaves (an xwininfo listing), dropping a client still connecting
        // then: the editor would end with "could not connect".
        process.start(xvfb, {"-displayfd", "1", "-screen", "0", "1280x800x24", "-nolisten", "tcp", "-noreset"});
        if (!process.waitForStarted(10000))
            return false;
        QDeadlineTimer serverUp(20000);
        while (display.isEmpty() && !serverUp.hasExpired() && process.state() == QProcess::Running) {
            process.waitForReadyRead(200);
            const QString out = QString::fromLatin1(process.readAllStandardOutput()).trimmed();
            if (!out.isEmpty())
                display = u':' + out;
        }
        return !display.isEmpty();
    }
    ~XServer()
    {
        // Terminated, not killed: the server removes its lock and socket.
        process.terminate();
        if (!process.waitForFinished(10000)) {
            process.kill();
            process.waitForFinished(10000);
        }
    }
};

// The editor's environment on a display, with its data folder.
QProcessEnvironment EditorEnvironment(const QString& display, const QString& dataFolder, const QString& key)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("DISPLAY", display);
    env.insert("QT_QPA_PLATFORM", "xcb");
    env.insert("SPE_INSTANCE_KEY", key);
    env.insert("SPE_DATA_DIR", dataFolder);
    env.insert("SPE_LOG_MESSAGES", "1");
    env.insert("SPE_NO_SPLASH", "1");
    // The X keyboard library duplicates counted names with strndup, which
    // AddressSanitizer's strict string checks take for an overread.
    if (env.contains("ASAN_OPTIONS"))
        env.insert("ASAN_OPTIONS", env.value("ASAN_OPTIONS") + QStringLiteral(":strict_string_checks=0"));
    return env;
}

// Waits until the editor on the display shows a window whose name holds
// `part`; false when it does not within the time or the editor ended.
bool WaitForWindow(QProcess& editor, const QString& xwininfo, const QString& display, const QString& part)
{
    QDeadlineTimer shown(60000);
    while (!shown.hasExpired() && editor.state() == QProcess::Running) {
        if (!EditorWindowNames(xwininfo, display).filter(part).isEmpty())
            return true;
        // Waiting on the process also notes that it ended.
        editor.waitForFinished(100);
    }
    return false;
}

// A drawing named on the command line opens maximised: the frame's title is
// the product title and the drawing's caption, once each, with nothing of
// the window system's appended.
TEST(EditorUnderX, TheMainWindowTitleShowsTheProductTitleOnce)
{
    const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
    const QString xwininfo = QStandardPaths::findExecutable(QStringLiteral("xwininfo"));
    if (xvfb.isEmpty() || xwininfo.isEmpty())
        GTEST_SKIP() << "Xvfb and xwininfo (scripts/install-packages.sh) are needed";

    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    Tpmtgra drawing;
    drawing.AddEntity(std::make_unique<CLine>(TPosition2D(0, 0), TPosition2D(10, 10)));
    const QString plan = folder.filePath(QStringLiteral("site plan.pmt"));
    ASSERT_TRUE(drawing.SaveAs(plan));

    XServer server;
    ASSERT_TRUE(server.Start(xvfb)) << server.process.readAllStandardError().toStdString();
    const QString display = server.display;

    QProcess editor;
    editor.setProcessEnvironment(
        EditorEnvironment(display, folder.path(), QUuid::createUuid().toString(QUuid::WithoutBraces)));
    editor.setWorkingDirectory(folder.path());
    editor.start(QStringLiteral(SPE_EDITOR_PATH), {plan});
    ASSERT_TRUE(editor.waitForStarted(10000));

    const QString expected = app::BuiltInProductTitle() + QStringLiteral(" - [") + plan + u']';
    // Read until the drawing's title is there: a listing taken while the
    // editor makes or drops a window can come back cut short.
    QStringList names;
    QDeadlineTimer shown(60000);
    while (!shown.hasExpired() && editor.state() == QProcess::Running) {
        names = EditorWindowNames(xwininfo, display);
        if (names.contains(expected))
            break;
        editor.waitForFinished(100);
    }
    const bool ended = editor.state() != QProcess::Running;
    KillEditor(editor);
    const QByteArray editorLog = editor.readAllStandardError();

    EXPECT_FALSE(ended) << "the editor ended on its own:\n" << editorLog.toStdString();
    EXPECT_TRUE(names.contains(expected)) << names.join(u'|').toStdString() << "\neditor's log:\n"
                                          << editorLog.toStdString();
    for (const QString& name : names)
        EXPECT_EQ(name.count(app::BuiltInProductTitle()), 1) << name.toStdString();
}

// Two displays of one user with one runtime folder (systemd's, one per
// user): each display has its editor, and a second start hands its drawing
// to the editor of its own display.
TEST(EditorUnderX, ASecondStartHandsItsDrawingToTheEditorOfItsOwnDisplay)
{
    const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
    const QString xwininfo = QStandardPaths::findExecutable(QStringLiteral("xwininfo"));
    if (xvfb.isEmpty() || xwininfo.isEmpty())
        GTEST_SKIP() << "Xvfb and xwininfo (scripts/install-packages.sh) are needed";

    QTemporaryDir folder, runtime;
    ASSERT_TRUE(folder.isValid() && runtime.isValid());
    QString plans[2];
    for (int i = 0; i < 2; ++i) {
        Tpmtgra drawing;
        drawing.AddEntity(std::make_unique<CLine>(TPosition2D(0, 0), TPosition2D(10, i)));
        plans[i] = folder.filePath(QStringLiteral("plan %1.pmt").arg(i + 1));
        ASSERT_TRUE(drawing.SaveAs(plans[i]));
    }
    const QString key = QUuid::createUuid().toString(QUuid::WithoutBraces);
    XServer servers[2];
    QProcess editors[2];
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(servers[i].Start(xvfb)) << servers[i].process.readAllStandardError().toStdString();
        QProcessEnvironment env = EditorEnvironment(servers[i].display, folder.path(), key);
        env.insert("XDG_RUNTIME_DIR", runtime.path());
        editors[i].setProcessEnvironment(env);
        editors[i].start(QStringLiteral(SPE_EDITOR_PATH), QStringList());
        ASSERT_TRUE(editors[i].waitForStarted(10000));
        // Up before the next one starts: the second display's editor is a
        // first start of its own, not a second start of this one.
        ASSERT_TRUE(WaitForWindow(editors[i], xwininfo, servers[i].display, app::BuiltInProductTitle()))
            << "display " << i << ": " << editors[i].readAllStandardError().toStdString();
    }
    // The second starts, the second display's first.
    for (int i : {1, 0}) {
        QProcess second;
        QProcessEnvironment env = EditorEnvironment(servers[i].display, folder.path(), key);
        env.insert("XDG_RUNTIME_DIR", runtime.path());
        second.setProcessEnvironment(env);
        second.start(QStringLiteral(SPE_EDITOR_PATH), {plans[i]});
        ASSERT_TRUE(second.waitForFinished(60000));
        EXPECT_EQ(second.exitCode(), 0);
        EXPECT_TRUE(second.readAllStandardError().contains("该程序已经运行!"));
        EXPECT_TRUE(WaitForWindow(editors[i], xwininfo, servers[i].display, QFileInfo(plans[i]).fileName()))
            << "display " << i;
    }
    for (int i = 0; i < 2; ++i) {
        const QStringList names = EditorWindowNames(xwininfo, servers[i].display);
        EXPECT_FALSE(names.filter(QFileInfo(plans[1 - i]).fileName()).size()) << names.join(u'|').toStdString();
        EXPECT_EQ(editors[i].state(), QProcess::Running);
        KillEditor(editors[i]);
    }
}

#endif

}  // namespace
