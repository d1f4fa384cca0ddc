// A light web view of ours for the site's small panels: one HTML page
// fetched through Qt Network and shown by a text browser, no browser
// engine. Pictures and style sheets come only over http(s) from the page's
// own host, never from files; links open on the desktop.
#pragma once

#include <QHash>
#include <QNetworkAccessManager>
#include <QSet>
#include <QTextBrowser>
#include <QUrl>
#include <functional>

#include "app/web_access.h"

class TWebPanel : public QTextBrowser {
    Q_OBJECT

public:
    using Opener = std::function<bool(const QString&)>;

    explicit TWebPanel(QWidget* parent = nullptr);

    // Fetches the page; anything but an http(s) address is an error at once.
    void Navigate(const QString& address);
    QUrl Address() const { return address_; }

    void SetOpener(Opener opener) { opener_ = std::move(opener); }
    void SetTimeout(int milliseconds) { timeoutMs_ = milliseconds; }
    void SetReplyLimit(qint64 bytes) { limit_ = bytes; }

    // At most this many pictures and style sheets per page.
    static constexpr int kResourceLimit = 16;

signals:
    void NavigationComplete();
    void NavigationError();

protected:
    QVariant loadResource(int type, const QUrl& name) override;

private:
    void PageArrived(bool ok);
    void ResourceArrived(app::TWebDownload* download, const QUrl& url, bool ok);
    bool FromPageHost(const QUrl& url) const;

    QNetworkAccessManager manager_;
    app::TWebDownload page_;
    QUrl address_;
    QString html_;
    QHash<QUrl, QByteArray> resources_;
    QSet<QUrl> pending_;
    Opener opener_;
    int timeoutMs_ = app::kWebTimeoutMs;
    qint64 limit_ = app::kWebReplyLimit;
};
