// The check for a newer release: a worker thread fetches the site's small
// version file, compares its release date with the program file's date and,
// when the release is newer, the GUI thread shows the notice "软件更新".
// The download itself runs on the thread that made the check (the GUI
// thread), whose event loop outlives it: Qt's network objects are cleaned
// up there by deferred deletes, which a worker thread without an event
// loop of its own would drop when it ends.
#pragma once

#include <QDialog>
#include <QMutex>
#include <QPointer>
#include <QString>
#include <QThread>
#include <QWaitCondition>
#include <atomic>
#include <functional>

#include "app/web_access.h"

class QNetworkAccessManager;
class QToolButton;
class QLabel;

namespace app {

// The version file's name on the site.
QString UpdateVersionFileName();

}  // namespace app

struct TUpdateCheckSettings {
    QString baseAddress;      // the site root, ending in "/"
    QString versionFileName;  // fetched from baseAddress
    QString programPath;      // the file whose date is the local release date
    QString workFolder;       // the temporary folder is made here (empty: the system's)
    int timeoutMs = app::kWebTimeoutMs;
    qint64 replyLimit = app::kWebReplyLimit;
};

// One check, run once. Whoever starts it may let it free itself when it
// ends (finished -> deleteLater); destroying it while it runs cancels the
// download, which ends the thread at once.
class TAutoUpdate : public QThread {
    Q_OBJECT

public:
    explicit TAutoUpdate(TUpdateCheckSettings settings, QObject* parent = nullptr);
    ~TAutoUpdate() override;

    // Stops the check: a running download ends at once, nothing is shown.
    // Any thread.
    void Cancel();

    // On the check's thread (never the thread that made the check: it
    // waits for that thread to run the download).
    int DownloadVersionFile(const QString& path);
    int ReadRemoteVersion(QString& page, QString& download);

    // Valid once the check has ended.
    QString pageAddress() const { return pageAddress_; }
    QString downloadAddress() const { return downloadAddress_; }
    QString versionFileName() const { return settings_.versionFileName; }

signals:
    // A newer release with two http(s) addresses: the receiver (on the GUI
    // thread) shows the notice. The check does not wait for it.
    void NewerReleaseFound(const QString& page, const QString& download);

protected:
    // Execute.
    void run() override;

private:
    TUpdateCheckSettings settings_;
    QString pageAddress_;
    QString downloadAddress_;
    // On the thread that made the check.
    void StartFetch(const QUrl& address);
    void EndFetch(bool ok, const QByteArray& data);

    // Lives on the thread that made the check; owns the network manager and
    // the download, so they end with the check at the latest.
    QObject fetchContext_;
    QNetworkAccessManager* manager_ = nullptr;
    QPointer<app::TWebDownload> download_;
    QMutex mutex_;
    QWaitCondition fetched_;
    // Guarded by mutex_.
    bool fetchDone_ = false;
    bool fetchOk_ = false;
    QByteArray fetchData_;
    std::atomic<bool> cancelled_{false};
};

// The notice: no owner, shown modally on the GUI thread. Both buttons hand
// their address to the opener; an address that is not http(s) is never
// offered.
class TfmSoftUpdate : public QDialog {
    Q_OBJECT

public:
    using Opener = std::function<bool(const QString&)>;

    TfmSoftUpdate(const QString& pageAddress, const QString& downloadAddress, Opener opener = {});

    QString pageAddress() const { return pageAddress_; }
    QString downloadAddress() const { return downloadAddress_; }

    void btnHttpClick();
    void btnDownloadfileClick();
    void btnOkClick();

private:
    QString pageAddress_;
    QString downloadAddress_;
    Opener opener_;
    QToolButton* btnHttp_ = nullptr;
    QToolButton* btnDownloadfile_ = nullptr;
    QToolButton* btnOk_ = nullptr;
};

namespace app {

using UpdateNoticeRunner = std::function<void(TfmSoftUpdate&)>;

// Builds the notice, runs it (modal, or through `runner`) and destroys it.
void ShowUpdateDialog(const QString& page, const QString& download, const TfmSoftUpdate::Opener& opener,
                      const UpdateNoticeRunner& runner = {});

}  // namespace app
