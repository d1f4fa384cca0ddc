// Start-up of the editor: one instance per user and display, held by a lock
// file and a local server (never by a window title); a second start hands
// its drawing path to the first, which comes to the front, and ends.
#pragma once

#include <QApplication>
#include <QString>
#include <QStringList>
#include <QPointer>
#include <functional>
#include <memory>
#include <optional>

#include "app/update_check.h"

class QLocalServer;
class QLockFile;
class QTimer;
class Tmainfm;

// The drawing named on the command line: the first argument after the
// program's own name, whole (blanks included, no quotes to strip).
QString CommandLinePath(const QStringList& arguments);

class TKvpmtStart {
public:
    TKvpmtStart();
    ~TKvpmtStart();
    TKvpmtStart(const TKvpmtStart&) = delete;
    TKvpmtStart& operator=(const TKvpmtStart&) = delete;

    // The display this start runs on: the platform and its display (an X
    // server without the screen number, a Wayland socket).
    static QString DisplayName();
    // Key of the lock and the server: the user (SPE_INSTANCE_KEY replaces
    // it), the host and the display, so each display has an editor of its
    // own. The files are named by a short hash of it.
    static QString InstanceKey();
    // The lock and the server's socket sit side by side in a folder only
    // this user can reach, found from the user alone (never from
    // XDG_RUNTIME_DIR, TMPDIR or HOME, which differ between starts): the
    // system's runtime folder of the user when it is private, else a
    // folder of ours made for it in /tmp, then in the home's cache folder
    // (the home from the password database). Empty only when none of these
    // can be had.
    static QString InstanceFolder();
    // Where InstanceFolder looks and whose its folders must be (tests).
    struct GuardPlaces {
        QString userRuntimeRoot = QStringLiteral("/run/user");
        QString temporaryRoot = QStringLiteral("/tmp");
        QString home;                // empty: the user's own
        std::optional<uint> user;    // empty: the effective user
    };
    static GuardPlaces SetGuardPlaces(GuardPlaces places);
    static QString LockPath();
    static QString ServerPath();
    // What a later start sends the first: its drawing's path (empty for
    // none), ended by a NUL byte.
    static QByteArray HandOverBytes(const QString& path);

    // True for the first instance (it holds the lock and listens). False when
    // another runs: it was sent `path` and asked to come to the front, and
    // "该程序已经运行!" was shown.
    bool Start(const QString& path = QString());
    // Starts the check for a newer release on its own thread, unless the
    // branding file exists or no site is configured. It is never waited
    // for: ending start-up cancels it.
    void StartUpdateCheck();
    TAutoUpdate* UpdateCheck() const { return updateCheck_; }
    // Tests: settings of the check (the site address still comes from the
    // settings file) and the runner of its notice.
    void SetUpdateCheckTuning(std::function<void(TUpdateCheckSettings&)> tune) { tuneUpdate_ = std::move(tune); }
    void SetUpdateNoticeRunner(app::UpdateNoticeRunner runner) { noticeRunner_ = std::move(runner); }
    // The requests of later starts reach `main` from now on; those that came
    // before it existed (during the splash) are opened now, in order.
    void Listen(Tmainfm& main);
    // Opens the drawing when the path is not empty; a drawing that cannot be
    // read is reported and the program goes on. Always true.
    bool OpenCommandLineFile(Tmainfm& main, const QString& path);
    // Start-up once the splash is gone: the main window maximised, the
    // drawing named on the command line (if any) in it, then the drawings
    // later starts handed over meanwhile.
    void ShowMainWindow(Tmainfm& main, const QString& path);

    // True while the user's modal dialog or pop-up menu is up: handed-over
    // drawings wait for it.
    static bool UserIsBusy();
    // Handed-over drawings heard and not yet opened.
    qsizetype HandOversWaiting() const { return handedOver_.size() + pending_.size(); }

    // Called for each request of a later start (tests).
    void SetRequestObserver(std::function<void(const QString& path)> observer) { observer_ = std::move(observer); }

private:
    // How long a start that finds the lock held waits for its socket.
    static constexpr int kListenWaitMs = 2000;
    // How often drawings waiting for the user's dialog look whether it is
    // gone.
    static constexpr int kBusyPollMs = 100;

    bool Serve(const QString& serverPath);
    void ServeRequests();
    // A later start's path: kept during the splash, else opened once the
    // socket's signal has returned.
    void Heard(const QString& path);
    void OpenHandedOver();

    std::unique_ptr<QLockFile> lock_;
    QLocalServer* server_ = nullptr;
    QPointer<Tmainfm> main_;
    std::function<void(const QString&)> observer_;
    // Paths of later starts heard before the main window existed.
    QStringList pending_;
    // Paths of later starts waiting to be opened, and whether one is.
    QStringList handedOver_;
    bool opening_ = false;
    // Runs while handed-over drawings wait for the user's dialog.
    std::unique_ptr<QTimer> busyPoll_;
    // Receives the check's finding on the GUI thread; gone with start-up.
    std::unique_ptr<QObject> noticeContext_;
    QPointer<TAutoUpdate> updateCheck_;
    std::function<void(TUpdateCheckSettings&)> tuneUpdate_;
    app::UpdateNoticeRunner noticeRunner_;
};

// The application object: an exception that escapes an event handler is
// shown in a message box and the program goes on.
class TKvApplication : public QApplication {
public:
    TKvApplication(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;

    // The guard notify uses: runs deliver, shows what it throws, answers false.
    static bool Guarded(const std::function<bool()>& deliver);
};
