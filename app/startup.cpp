#include "app/startup.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QScreen>
#include <QStandardPaths>
#include <exception>
#include <unistd.h>
#include <utility>

#include "app/branding.h"
#include "app/dialogs/drawing_settings_dialog.h"
#include "app/main_window.h"
#include "app/web_access.h"
#include "platform/user_messages.h"

namespace {

QString UserName()
{
    QString name = qEnvironmentVariable("USER");
    if (name.isEmpty())
        name = QDir::home().dirName();
    return name;
}

}  // namespace

QString CommandLinePath(const QStringList& arguments)
{
    return arguments.size() > 1 ? arguments.at(1) : QString();
}

TKvpmtStart::TKvpmtStart() = default;

TKvpmtStart::~TKvpmtStart()
{
    // A check still running is cancelled; its download is dropped at once.
    noticeContext_.reset();
    delete updateCheck_.data();
    if (server_) {
        server_->close();
        delete server_;
    }
}

QString TKvpmtStart::InstanceKey()
{
    const QString key = qEnvironmentVariable("SPE_INSTANCE_KEY");
    return QStringLiteral("siteplan-editor-") + (key.isEmpty() ? UserName() : key);
}

QString TKvpmtStart::InstanceFolder()
{
    // Qt hands out only a folder of ours with no access for others (its own
    // fallback in the temporary folder included); checked again because the
    // socket must never sit where another user or session can reach it.
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty())
        return {};
    const QFileInfo info(folder);
    const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup
        | QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
    if (!info.isDir() || info.ownerId() != uint(::geteuid()) || (info.permissions() & others))
        return {};
    return info.absoluteFilePath();
}

namespace {

QString InstanceFile(const QString& folder, const QString& suffix)
{
    return folder.isEmpty() ? QString() : folder + QLatin1Char('/') + TKvpmtStart::InstanceKey() + suffix;
}

}  // namespace

QString TKvpmtStart::LockPath()
{
    return InstanceFile(InstanceFolder(), QStringLiteral(".lock"));
}

QString TKvpmtStart::ServerPath()
{
    return InstanceFile(InstanceFolder(), QStringLiteral(".socket"));
}

bool TKvpmtStart::Start(const QString& path)
{
    const QString folder = InstanceFolder();
    if (folder.isEmpty()) {
        // No private folder: run without the single-instance guard rather
        // than put the lock and socket where others can reach them.
        qWarning().noquote() << "single-instance guard off: no private runtime folder";
        return true;
    }
    const QString lockPath = InstanceFile(folder, QStringLiteral(".lock"));
    const QString serverPath = InstanceFile(folder, QStringLiteral(".socket"));
    lock_ = std::make_unique<QLockFile>(lockPath);
    // A lock left by a killed instance is stale at once: its process is gone.
    lock_->setStaleLockTime(0);
    if (lock_->tryLock(0)) {
        // Holding the lock, any socket there is a dead editor's.
        QLocalServer::removeServer(serverPath);
        server_ = new QLocalServer;
        server_->setSocketOptions(QLocalServer::UserAccessOption);
        if (!server_->listen(serverPath)) {
            // Nobody would hear later starts: let them run on their own
            // instead of ending with their drawings lost.
            qWarning().noquote() << "single-instance server unavailable:" << serverPath << server_->errorString();
            delete std::exchange(server_, nullptr);
            lock_.reset();
            return true;
        }
        QObject::connect(server_, &QLocalServer::newConnection, [this] { ServeRequests(); });
        return true;
    }
    if (lock_->error() != QLockFile::LockFailedError) {
        // The lock cannot be made at all: run without the single-instance
        // guard rather than refuse to start.
        qWarning().noquote() << "single-instance lock unavailable:" << lockPath;
        lock_.reset();
        return true;
    }
    lock_.reset();
    QLocalSocket socket;
    socket.connectToServer(serverPath);
    if (socket.waitForConnected(2000)) {
        // The first instance has another working folder.
        const QString forwarded = path.isEmpty() ? path : QFileInfo(path).absoluteFilePath();
        socket.write(forwarded.toUtf8() + '\n');
        socket.waitForBytesWritten(2000);
        socket.disconnectFromServer();
    }
    platform::ShowWarning(QStringLiteral("该程序已经运行!"));
    return false;
}

void TKvpmtStart::StartUpdateCheck()
{
    if (app::HasBrandingFile() || updateCheck_)
        return;
    TUpdateCheckSettings settings;
    settings.baseAddress = app::SiteBaseAddress();
    settings.versionFileName = app::UpdateVersionFileName();
    settings.programPath = QCoreApplication::applicationFilePath();
    if (tuneUpdate_)
        tuneUpdate_(settings);
    if (settings.baseAddress.isEmpty())
        return;
    noticeContext_ = std::make_unique<QObject>();
    auto* check = new TAutoUpdate(settings);
    QObject::connect(check, &TAutoUpdate::NewerReleaseFound, noticeContext_.get(),
                     [this](const QString& page, const QString& download) {
                         // Opened through the main window once it exists.
                         auto opener = [this](const QString& address) {
                             return main_ ? main_->OpenWebAddress(address) : app::OpenWebAddress(address, {});
                         };
                         app::ShowUpdateDialog(page, download, opener, noticeRunner_);
                     });
    QObject::connect(check, &QThread::finished, check, &QObject::deleteLater);
    updateCheck_ = check;
    check->start(QThread::IdlePriority);
}

void TKvpmtStart::Listen(Tmainfm& main)
{
    main_ = &main;
    const QStringList waiting = std::exchange(pending_, {});
    for (const QString& path : waiting)
        OpenCommandLineFile(main, path);
}

void TKvpmtStart::ServeRequests()
{
    while (QLocalSocket* socket = server_ ? server_->nextPendingConnection() : nullptr) {
        QObject::connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        QObject::connect(socket, &QLocalSocket::readyRead, socket, [this, socket] {
            if (!socket->canReadLine())
                return;
            const QString path = QString::fromUtf8(socket->readLine()).chopped(1);
            if (observer_)
                observer_(path);
            if (main_) {
                main_->showNormal();
                main_->raise();
                main_->activateWindow();
                OpenCommandLineFile(*main_, path);
            } else if (!path.isEmpty()) {
                // Still in the splash: kept until the main window is up.
                pending_ << path;
            }
        });
    }
}

bool TKvpmtStart::OpenCommandLineFile(Tmainfm& main, const QString& path)
{
    if (!path.isEmpty())
        main.OpenDrawingFile(path);
    return true;
}

void TKvpmtStart::ShowMainWindow(Tmainfm& main, const QString& path)
{
    // Without a window manager a maximise request does nothing: fill the screen.
    if (QScreen* screen = QGuiApplication::primaryScreen())
        main.resize(screen->availableGeometry().size());
    main.showMaximized();
    // Every new drawing (and a command-line name without a file) asks for
    // its settings first. A start without a drawing opens no window: the
    // user makes or opens one.
    app::InstallNewDrawingSettings(main);
    OpenCommandLineFile(main, path);
    Listen(main);
}

TKvApplication::TKvApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool TKvApplication::notify(QObject* receiver, QEvent* event)
{
    return Guarded([&] { return QApplication::notify(receiver, event); });
}

bool TKvApplication::Guarded(const std::function<bool()>& deliver)
{
    QString text;
    try {
        return deliver();
    } catch (const std::exception& error) {
        text = QString::fromLocal8Bit(error.what());
    } catch (...) {
        text = QString();
    }
    platform::MessageRequest request;
    request.text = text;
    request.icon = platform::MessageIcon::Error;
    platform::ShowMessage(request);
    return false;
}
