// Entries for roads of the program's windows layer and of the tools: the
// update check's answer from a server on this machine, the recent-file
// list of the settings file, and the picture tool's file.
#include "fuzz_entries.h"

#include <QAction>
#include <QByteArray>
#include <QCoreApplication>
#include <QEvent>
#include <QHash>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QHostAddress>
#include <QMenu>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "app/recent_files.h"
#include "app/update_check.h"
#include "app/web_access.h"
#include "command/create_pic.h"
#include "document/drawing.h"
#include "entity/picture.h"
#include "platform/binary_file.h"
#include "platform/read_error.h"

namespace fuzzing {

namespace {


QString ScratchRoot()
{
    static QTemporaryDir dir;
    return dir.path();
}

bool WriteBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Serves the given answers, one per request in turn, on 127.0.0.1; every
// connection is closed after its answer, and a request beyond the last
// answer is closed unanswered.
class AnswerServer : public QObject {
public:
    AnswerServer()
    {
        connect(&server_, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = server_.nextPendingConnection()) {
                socket->setParent(this);
                connect(socket, &QTcpSocket::readyRead, this, [this, socket] { Serve(socket); });
            }
        });
    }

    bool Listen() { return server_.listen(QHostAddress::LocalHost, 0); }
    quint16 Port() const { return server_.serverPort(); }
    void SetAnswers(std::vector<QByteArray> answers) { answers_ = std::move(answers); }

private:
    void Serve(QTcpSocket* socket)
    {
        QByteArray& request = requests_[socket];
        request += socket->readAll();
        if (!request.contains("\r\n\r\n")) {
            if (request.size() > 16 * 1024)
                socket->abort();
            return;
        }
        requests_.remove(socket);
        if (next_ < answers_.size())
            socket->write(answers_[next_++]);
        socket->disconnectFromHost();
    }

    QTcpServer server_;
    std::vector<QByteArray> answers_;
    std::size_t next_ = 0;
    QHash<QTcpSocket*, QByteArray> requests_;
};

}  // namespace

int FuzzOneUpdateAnswer(const std::uint8_t* data, std::size_t size)
{
    // HTTP answers separated by a line "@@"; "{PRT}" stands for the
    // server's port, so a redirect can name this server. Ephemeral ports
    // have five digits, so the answers keep their lengths.
    const QByteArray input(reinterpret_cast<const char*>(data), qsizetype(size));
    const QList<QByteArray> parts = input.split('\n');
    std::vector<QByteArray> answers(1);
    for (qsizetype i = 0; i < parts.size(); ++i) {
        if (parts[i] == "@@") {
            answers.emplace_back();
            continue;
        }
        answers.back() += parts[i];
        if (i + 1 < parts.size() && parts[i + 1] != "@@")
            answers.back() += '\n';
    }
    constexpr std::size_t kMaxAnswers = 8;
    if (answers.size() > kMaxAnswers)
        answers.resize(kMaxAnswers);

    AnswerServer server;
    if (!server.Listen())
        Broken("update_answer", "cannot listen on 127.0.0.1");
    const QByteArray port = QByteArray::number(server.Port());
    for (QByteArray& answer : answers)
        answer.replace("{PRT}", port);
    server.SetAnswers(std::move(answers));

    const QString programPath = ScratchRoot() + QStringLiteral("/program");
    if (!QFile::exists(programPath))
        (void)WriteBytes(programPath, QByteArray("program"));
    TUpdateCheckSettings settings;
    settings.baseAddress = QStringLiteral("http://127.0.0.1:%1/").arg(server.Port());
    settings.programPath = programPath;
    settings.workFolder = ScratchRoot();
    // Generous for a loaded machine under the sanitizers; a time-out makes
    // the same answers read differently from one run to the next.
    settings.timeoutMs = 4000;

    std::atomic<bool> found{false};
    TAutoUpdate check(settings);
    QObject::connect(
        &check, &TAutoUpdate::NewerReleaseFound, &check,
        [&found](const QString& page, const QString& download) {
            // The file is not signed: only web addresses may be offered.
            if (!app::IsWebAddress(page) || !app::IsWebAddress(download))
                Broken("update_answer", "a newer release was offered with an address that is not http(s)");
            found = true;
        },
        Qt::DirectConnection);
    QEventLoop loop;
    QObject::connect(&check, &QThread::finished, &loop, &QEventLoop::quit);
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, &loop, &QEventLoop::quit);
    guard.start(8000);
    check.start();
    loop.exec();
    if (!check.isFinished()) {
        check.Cancel();
        if (!check.wait(5000))
            Broken("update_answer", "a cancelled check did not end");
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return found ? 0 : 1;
}

int FuzzOneSettingsFile(const std::uint8_t* data, std::size_t size)
{
    // The settings file's bytes; "{dir}" stands for a folder holding the
    // drawings 1.pmt .. 9.pmt, so entries can name files that exist.
    static const QString folder = [] {
        const QString dir = ScratchRoot() + QStringLiteral("/drawings");
        QDir().mkpath(dir);
        for (int i = 1; i <= 9; ++i)
            (void)WriteBytes(dir + QStringLiteral("/%1.pmt").arg(i), QByteArray("pmt"));
        return dir;
    }();
    QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    bytes.replace("{dir}", folder.toUtf8());
    const QString iniPath = ScratchRoot() + QStringLiteral("/settings.ini");
    if (!WriteBytes(iniPath, bytes))
        Broken("settings_file", "cannot write the settings file");

    QMenu menu;
    QAction* quit = menu.addAction(QStringLiteral("退出"));
    TAddFilemenu recent;
    recent.LoadRecentFiles(iniPath, &menu, quit, {});
    const qsizetype items = qsizetype(recent.Paths().size());
    if (items > recent.MaxCount())
        Broken("settings_file", "more recent files were listed than are kept");
    // One item per path, a separator after them when there are any, and the
    // item they were put before.
    if (menu.actions().size() != (items ? items + 2 : 1))
        Broken("settings_file", "the menu does not hold one item per recent file");

    const QString opened = folder + QStringLiteral("/5.pmt");
    if (!recent.AddRecentFile(iniPath, opened))
        Broken("settings_file", "the recent-file list could not be written");
    TAddFilemenu again;
    QMenu menu2;
    again.LoadRecentFiles(iniPath, &menu2, nullptr, {});
    if (again.Paths().empty() || again.Paths().front() != TAddFilemenu::RecordedPath(opened))
        Broken("settings_file", "the file opened last is not first in the list read back");
    if (again.Paths() != recent.Paths())
        Broken("settings_file", "the recent-file list written reads back another list");
    return items ? 0 : 1;
}

int FuzzOnePictureTool(const std::uint8_t* data, std::size_t size)
{
    const QString path = ScratchRoot() + QStringLiteral("/picture");
    if (!WriteBytes(path, QByteArray(reinterpret_cast<const char*>(data), qsizetype(size))))
        Broken("picture_tool", "the picture file could not be written");
    const QImage image = LoadPictureImage(path);
    if (image.isNull())
        return 1;
    const platform::PictureFile bitmap = PictureToolBitmap(image);
    if (bitmap.IsEmpty())
        return 1;
    Tpmtgra drawing;
    drawing.AddEntity(std::make_unique<CPicture>(TPosition2D(0, 40), TPosition2D(40, 0), TBlockPicture(bitmap),
                                                 QStringLiteral(".bmp")));
    platform::BinaryWriter out;
    drawing.WriteFileRecord(out);
    Tpmtgra back;
    try {
        platform::BinaryReader in(out.Buffer());
        back.ReadFileRecord(in);
    } catch (const platform::ReadError&) {
        Broken("picture_tool", "the drawing holding the placed picture does not read back");
    }
    const auto* picture = back.GetCount() == 1 ? dynamic_cast<const CPicture*>(back.Entities().front().get()) : nullptr;
    if (!picture || !picture->picture.IsRaster() || !(picture->picture.Raster().Image() == bitmap.Image()))
        Broken("picture_tool", "the placed picture reads back other pixels");
    return 0;
}

FuzzEntry FindAppFuzzEntry(const char* name)
{
    const FuzzTarget targets[] = {{"update_answer", &FuzzOneUpdateAnswer},
                                  {"settings_file", &FuzzOneSettingsFile},
                                  {"picture_tool", &FuzzOnePictureTool}};
    for (const FuzzTarget& target : targets)
        if (std::strcmp(target.name, name) == 0)
            return target.entry;
    return nullptr;
}

}  // namespace fuzzing
