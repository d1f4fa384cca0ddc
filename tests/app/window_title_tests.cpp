// The editor under a real X server: what the window system shows as the
// main window's title.
#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QUuid>

#include "app/branding.h"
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
    if (!list.waitForFinished(10000))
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

    // The server picks a free display and writes its number to stdout.
    QProcess server;
    server.start(xvfb, {"-displayfd", "1", "-screen", "0", "1280x800x24", "-nolisten", "tcp"});
    ASSERT_TRUE(server.waitForStarted(10000));
    QString display;
    QDeadlineTimer serverUp(20000);
    while (display.isEmpty() && !serverUp.hasExpired() && server.state() == QProcess::Running) {
        server.waitForReadyRead(200);
        const QString out = QString::fromLatin1(server.readAllStandardOutput()).trimmed();
        if (!out.isEmpty())
            display = u':' + out;
    }
    ASSERT_FALSE(display.isEmpty()) << server.readAllStandardError().toStdString();

    QProcess editor;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("DISPLAY", display);
    env.insert("QT_QPA_PLATFORM", "xcb");
    env.insert("SPE_INSTANCE_KEY", QUuid::createUuid().toString(QUuid::WithoutBraces));
    env.insert("SPE_DATA_DIR", folder.path());
    env.insert("SPE_LOG_MESSAGES", "1");
    env.insert("SPE_NO_SPLASH", "1");
    // The X keyboard library duplicates counted names with strndup, which
    // AddressSanitizer's strict string checks take for an overread.
    if (env.contains("ASAN_OPTIONS"))
        env.insert("ASAN_OPTIONS", env.value("ASAN_OPTIONS") + QStringLiteral(":strict_string_checks=0"));
    editor.setProcessEnvironment(env);
    editor.setWorkingDirectory(folder.path());
    editor.start(QStringLiteral(SPE_EDITOR_PATH), {plan});
    ASSERT_TRUE(editor.waitForStarted(10000));

    const QString expected = app::BuiltInProductTitle() + QStringLiteral(" - [") + plan + u']';
    QStringList names;
    QDeadlineTimer shown(60000);
    while (!shown.hasExpired() && editor.state() == QProcess::Running) {
        names = EditorWindowNames(xwininfo, display);
        if (names.filter(QStringLiteral("[")).size() > 0)
            break;
        QThread::msleep(100);
    }
    const bool ended = editor.state() != QProcess::Running;
    editor.kill();
    editor.waitForFinished(10000);
    const QByteArray editorLog = editor.readAllStandardError();
    // Terminated, not killed: the server removes its lock and socket.
    server.terminate();
    if (!server.waitForFinished(10000)) {
        server.kill();
        server.waitForFinished(10000);
    }

    EXPECT_FALSE(ended) << "the editor ended on its own:\n" << editorLog.toStdString();
    EXPECT_TRUE(names.contains(expected)) << names.join(u'|').toStdString();
    for (const QString& name : names)
        EXPECT_EQ(name.count(app::BuiltInProductTitle()), 1) << name.toStdString();
}

#endif

}  // namespace
