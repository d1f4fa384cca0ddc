#include "app/startup.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QScreen>
#include <QSysInfo>
#include <QThread>
#include <QTimer>
#include <cerrno>
#include <exception>
#include <memory>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <utility>
#include <vector>

#include "app/branding.h"
#include "app/dialogs/drawing_settings_dialog.h"
#include "app/main_window.h"
#include "app/web_access.h"
#include "platform/user_messages.h"

namespace {

// The user as the password database knows it, not as the environment
// says (a `su` shell may keep another user's USER and HOME): the name (the
// number when there is none) and the home (empty when there is none).
struct Account {
    QString name;
    QString home;
};

Account AccountOf(uint uid)
{
    std::vector<char> buffer(16384);
    passwd entry {};
    passwd* found = nullptr;
    Account account{QString::number(uid), QString()};
    if (::getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &found) != 0 || !found)
        return account;
    if (found->pw_name && *found->pw_name)
        account.name = QString::fromLocal8Bit(found->pw_name);
    if (found->pw_dir && *found->pw_dir == '/')
        account.home = QFile::decodeName(found->pw_dir);
    return account;
}

TKvpmtStart::GuardPlaces& Places()
{
    static TKvpmtStart::GuardPlaces places;
    return places;
}

uint GuardUser()
{
    return Places().user ? *Places().user : uint(::geteuid());
}

// An X display names a server; its screen number (":0.1") is a part of it.
QString ServerOfXDisplay(QString display)
{
    const qsizetype colon = display.lastIndexOf(u':');
    if (colon < 0)
        return display;
    const qsizetype dot = display.indexOf(u'.', colon);
    if (dot >= 0)
        display.truncate(dot);
    if (display.startsWith(QStringLiteral("unix:")))
        display.remove(0, 4);
    return display;
}

// A folder only this user can reach: a folder (not a link), owned by the
// user, with no access for group or others.
bool IsPrivateFolder(const QString& path)
{
    struct stat info {};
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0)
        return false;
    return S_ISDIR(info.st_mode) && info.st_uid == GuardUser() && (info.st_mode & (S_IRWXG | S_IRWXO)) == 0;
}

// Makes the folder with access for us alone, unless it is there; true when
// what is there now is private. One that is not is never changed or used.
// The parent is made only when asked (the home's cache folder, not a
// temporary folder that is missing), and never its own parent: a missing
// home stays missing.
bool MakePrivateFolder(const QString& parent, const QString& name, bool makeParent)
{
    if (parent.isEmpty() || !(QFileInfo(parent).isDir() || (makeParent && QDir().mkdir(parent))))
        return false;
    const QString path = parent + QLatin1Char('/') + name;
    if (::mkdir(QFile::encodeName(path).constData(), S_IRWXU) != 0 && errno != EEXIST)
        return false;
    return IsPrivateFolder(path);
}

// The lock's and the socket's names: short, from the key, so the socket's
// path stays within what a local socket's address can hold.
QString InstanceFileName(const QString& suffix)
{
    const QByteArray hash =
        QCryptographicHash::hash(TKvpmtStart::InstanceKey().toUtf8(), QCryptographicHash::Sha256).toHex().left(16);
    return QStringLiteral("spe-") + QString::fromLatin1(hash) + suffix;
}

const QString kNoGuardFolder = QStringLiteral(
    "找不到只供本用户使用的文件夹,无法防止本程序重复运行。");

const QString kLockSuffix = QStringLiteral(".lock");
const QString kSocketSuffix = QStringLiteral(".socket");

bool SocketFitsIn(const QString& folder)
{
    const QByteArray path = QFile::encodeName(folder + QLatin1Char('/') + InstanceFileName(kSocketSuffix));
    return path.size() < qsizetype(sizeof(sockaddr_un::sun_path));
}

QString InstanceFile(const QString& folder, const QString& suffix)
{
    return folder.isEmpty() ? QString() : folder + QLatin1Char('/') + InstanceFileName(suffix);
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
    if (main_)
        main_->SetStayOpenCheck({});
    if (server_) {
        server_->close();
        delete server_;
    }
}

QString TKvpmtStart::DisplayName()
{
    const QString platform = QGuiApplication::platformName();
    if (platform.startsWith(QStringLiteral("wayland"))) {
        const QString socket = qEnvironmentVariable("WAYLAND_DISPLAY");
        return QStringLiteral("wayland ") + (socket.isEmpty() ? QStringLiteral("wayland-0") : socket);
    }
    return platform + QLatin1Char(' ') + ServerOfXDisplay(qEnvironmentVariable("DISPLAY"));
}

QString TKvpmtStart::InstanceKey()
{
    const QString key = qEnvironmentVariable("SPE_INSTANCE_KEY");
    // The host too: a folder in a home shared between machines holds a
    // lock and a socket of each.
    return QStringLiteral("siteplan-editor-") + (key.isEmpty() ? AccountOf(GuardUser()).name : key) + QLatin1Char('@')
        + QSysInfo::machineHostName() + QLatin1Char(' ') + DisplayName();
}

QString TKvpmtStart::InstanceFolder()
{
    // Where a start looks depends on the user alone: every start on a
    // display finds the same folder, whatever XDG_RUNTIME_DIR, TMPDIR or
    // HOME it was given. First the runtime folder the system made for the
    // user (never made here).
    const GuardPlaces& places = Places();
    const QString uid = QString::number(GuardUser());
    const QString runtime = places.userRuntimeRoot + QLatin1Char('/') + uid;
    if (IsPrivateFolder(runtime) && SocketFitsIn(runtime))
        return runtime;
    // Else a folder of ours made for it: never one another user can reach.
    const QString own = QStringLiteral("siteplan-editor-") + uid;
    const QString home = places.home.isEmpty() ? AccountOf(GuardUser()).home : places.home;
    const struct {
        QString parent;
        bool make;
    } parents[] = {
        {places.temporaryRoot, false},
        {home.isEmpty() ? QString() : home + QStringLiteral("/.cache"), true},
    };
    for (const auto& [parent, make] : parents) {
        if (parent.isEmpty())
            continue;
        const QString folder = parent + QLatin1Char('/') + own;
        if (SocketFitsIn(folder) && MakePrivateFolder(parent, own, make))
            return folder;
    }
    return {};
}

TKvpmtStart::GuardPlaces TKvpmtStart::SetGuardPlaces(GuardPlaces places)
{
    return std::exchange(Places(), std::move(places));
}

QString TKvpmtStart::LockPath()
{
    return InstanceFile(InstanceFolder(), kLockSuffix);
}

QString TKvpmtStart::ServerPath()
{
    return InstanceFile(InstanceFolder(), kSocketSuffix);
}

bool TKvpmtStart::Start(const QString& path)
{
    const QString folder = InstanceFolder();
    if (folder.isEmpty()) {
        // No folder of ours anywhere: run without the single-instance guard
        // rather than put the lock and socket where others can reach them,
        // and say so, as another editor may run beside this one.
        qWarning().noquote() << "single-instance guard off: no private folder for its lock";
        platform::ShowWarning(kNoGuardFolder);
        return true;
    }
    const QString lockPath = InstanceFile(folder, kLockSuffix);
    const QString serverPath = InstanceFile(folder, kSocketSuffix);
    lock_ = std::make_unique<QLockFile>(lockPath);
    // A lock left by a killed instance is stale at once: its process is gone.
    lock_->setStaleLockTime(0);
    // The lock's holder listens a moment after it took the lock: a start
    // that finds the lock held waits that long for the socket.
    QLocalSocket socket;
    QDeadlineTimer listening(kListenWaitMs);
    for (;;) {
        if (lock_->tryLock(0))
            return Serve(serverPath);
        if (lock_->error() != QLockFile::LockFailedError) {
            // The lock cannot be made at all: run without the single-instance
            // guard rather than refuse to start.
            qWarning().noquote() << "single-instance lock unavailable:" << lockPath;
            lock_.reset();
            return true;
        }
        socket.connectToServer(serverPath);
        if (socket.waitForConnected(2000))
            break;
        // A lock file no live process holds, though its process id names
        // one (reused since), is taken over at once; a live holder keeps
        // its lock. At once only a lock that says whose it is (its holder
        // writes that once it holds it, so a lock being made is never
        // taken), after the wait any (one left empty).
        const bool expired = listening.hasExpired();
        qint64 holder = 0;
        QString host, application;
        if ((expired || lock_->getLockInfo(&holder, &host, &application)) && lock_->removeStaleLockFile()
            && lock_->tryLock(0))
            return Serve(serverPath);
        if (expired) {
            // A live holder that never listens (its socket removed under
            // it) is still this display's editor: refused like any second
            // start, never a second editor beside it.
            qWarning().noquote() << "single-instance lock held but nobody listens:" << serverPath;
            break;
        }
        QThread::msleep(50);
    }
    lock_.reset();
    if (socket.state() == QLocalSocket::ConnectedState) {
        // The first instance has another working folder.
        const QString forwarded = path.isEmpty() ? path : QFileInfo(path).absoluteFilePath();
        socket.write(HandOverBytes(forwarded));
        socket.waitForBytesWritten(2000);
        socket.disconnectFromServer();
    }
    platform::ShowWarning(QStringLiteral("该程序已经运行!"));
    return false;
}

bool TKvpmtStart::Serve(const QString& serverPath)
{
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
    // A start heard while quitting asked about the drawings was told the
    // editor runs: it stays for that drawing rather than end without it.
    main.SetStayOpenCheck([this] {
        if (handedOver_.isEmpty())
            return false;
        QMetaObject::invokeMethod(main_.data(), [this] { OpenHandedOver(); }, Qt::QueuedConnection);
        return true;
    });
    // Those of the splash first, one at a time like any later one: a start
    // heard while one of them runs a dialog waits its turn.
    handedOver_ = std::exchange(pending_, {}) + handedOver_;
    OpenHandedOver();
}

void TKvpmtStart::ServeRequests()
{
    while (QLocalSocket* socket = server_ ? server_->nextPendingConnection() : nullptr) {
        QObject::connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        auto received = std::make_shared<QByteArray>();
        QObject::connect(socket, &QLocalSocket::readyRead, socket, [this, socket, received] {
            // Only read here: opening a drawing may run a dialog, whose loop
            // can end this connection and delete the socket under us.
            received->append(socket->readAll());
            for (qsizetype end; (end = received->indexOf('\0')) >= 0;) {
                const QString path = QString::fromUtf8(received->left(end));
                received->remove(0, end + 1);
                Heard(path);
            }
        });
    }
}

QByteArray TKvpmtStart::HandOverBytes(const QString& path)
{
    // A file name may hold a line break, never a NUL byte.
    return path.toUtf8() + '\0';
}

void TKvpmtStart::Heard(const QString& path)
{
    if (observer_)
        observer_(path);
    if (!main_) {
        // Still in the splash: kept until the main window is up.
        if (!path.isEmpty())
            pending_ << path;
        return;
    }
    handedOver_ << path;
    QMetaObject::invokeMethod(server_, [this] { OpenHandedOver(); }, Qt::QueuedConnection);
}

void TKvpmtStart::OpenHandedOver()
{
    // One at a time: a start heard while a drawing's dialog is up waits
    // for it.
    if (opening_)
        return;
    opening_ = true;
    while (main_ && !handedOver_.isEmpty() && !UserIsBusy()) {
        const QString path = handedOver_.takeFirst();
        // To the front as it was: a maximised window stays maximised.
        if (main_->isMinimized())
            main_->setWindowState(main_->windowState() & ~Qt::WindowMinimized);
        main_->raise();
        main_->activateWindow();
        // One that throws is shown; those after it still open.
        Tmainfm& main = *main_;
        TKvApplication::Guarded([&] { return OpenCommandLineFile(main, path); });
    }
    opening_ = false;
    // The user's dialog or menu is up: what waits opens once it is gone.
    // Looked for again and again, as a dialog may be closed, hidden or
    // deleted by whatever road; none of them can leave a drawing waiting.
    if (main_ && !handedOver_.isEmpty()) {
        if (!busyPoll_) {
            busyPoll_ = std::make_unique<QTimer>();
            busyPoll_->setInterval(kBusyPollMs);
            QObject::connect(busyPoll_.get(), &QTimer::timeout, [this] { OpenHandedOver(); });
        }
        if (!busyPoll_->isActive())
            busyPoll_->start();
    } else if (busyPoll_) {
        busyPoll_->stop();
    }
}

bool TKvpmtStart::UserIsBusy()
{
    // A modal dialog (a message box, a file or print dialog, a drawing's
    // settings) or a menu runs: a drawing opened now would open inside it,
    // its window raised over the user's dialog.
    return QApplication::activeModalWidget() || QApplication::activePopupWidget();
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
