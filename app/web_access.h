// Everything the program fetches from the web goes through here: the
// addresses it accepts, the site address of the settings file and one
// bounded download (size cap, time-out, redirects only within the host).
#pragma once

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QUrl>
#include <functional>

class QNetworkAccessManager;
class QNetworkReply;

namespace app {

// The most any page, version file or picture fetched from the site may hold.
inline constexpr qint64 kWebReplyLimit = 64 * 1024;
// Time-out of one download, connection included.
inline constexpr int kWebTimeoutMs = 30000;

// An absolute http or https address with a host: the only kind the program
// opens, fetches or hands to the desktop.
bool IsWebAddress(const QUrl& url);
bool IsWebAddress(const QString& text);

// Where the site address lives: section "update", key "address" of the
// program's settings file. Nothing is configured by default.
QString SiteAddressSection();
QString SiteAddressKey();
// The configured site root ending in "/", or empty when the settings file
// names none or names no http(s) address.
QString SiteBaseAddress();
QString SiteBaseAddress(const QString& settingsPath);

// The banner page of the site.
QString BannerAddress(const QString& base);

// Hands a web address to `opener`, or to the desktop when there is none;
// anything but an http(s) address is refused (false).
bool OpenWebAddress(const QString& address, const std::function<bool(const QString&)>& opener);

// One GET of at most `limit` bytes within `timeoutMs`, fetched afresh (no
// cache); redirects are followed only to http(s) addresses of the same host.
class TWebDownload : public QObject {
    Q_OBJECT

public:
    explicit TWebDownload(QNetworkAccessManager& manager, QObject* parent = nullptr);
    ~TWebDownload() override;

    void Start(const QUrl& url, qint64 limit = kWebReplyLimit, int timeoutMs = kWebTimeoutMs);
    // Stops a running download; it then counts as failed, without Finished.
    void Abort();

    bool Done() const { return done_; }
    bool Ok() const { return ok_; }
    const QByteArray& Data() const { return data_; }
    QUrl Url() const { return url_; }

signals:
    void Finished(bool ok);

private:
    void ReadSome();
    void Complete();
    void Fail();
    void Release();

    QNetworkAccessManager& manager_;
    QPointer<QNetworkReply> reply_;
    QTimer timer_;
    QByteArray data_;
    QUrl url_;
    qint64 limit_ = kWebReplyLimit;
    bool done_ = false;
    bool ok_ = false;
};

}  // namespace app
