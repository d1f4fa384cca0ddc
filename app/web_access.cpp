/*
 * Decides which addresses count as web addresses, reads the site's base address from the settings,
 * and downloads small replies into memory. IsWebAddress is the common gate: the base address,
 * opening in the browser, the start of a download and each redirect pass through it. A
 * TWebDownload handles one reply at a time and ends it in Complete or Fail, which emit Finished,
 * or silently in Abort. All three go through Release, which detaches the reply.
 */
#include "app/web_access.h"

#include <QDesktopServices>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

#include "platform/data_folder.h"
#include "support/ini_file.h"

namespace app {

bool IsWebAddress(const QUrl& url)
{
    // A host is required, so a file path or a bare word is refused before the scheme is looked at.
    if (!url.isValid() || url.isRelative() || url.host().isEmpty())
        return false;
    const QString scheme = url.scheme().toLower();
    return scheme == QLatin1String("http") || scheme == QLatin1String("https");
}

bool IsWebAddress(const QString& text)
{
    // Strict parsing: blanks, control characters and stray percent signs
    // make the address invalid instead of being quietly repaired.
    return !text.isEmpty() && IsWebAddress(QUrl(text, QUrl::StrictMode));
}

QString SiteAddressSection()
{
    return QStringLiteral("update");
}

QString SiteAddressKey()
{
    return QStringLiteral("address");
}

QString SiteBaseAddress(const QString& settingsPath)
{
    support::IniFile ini;
    ini.Load(settingsPath);
    QString base = ini.ReadString(SiteAddressSection(), SiteAddressKey());
    const QUrl url(base, QUrl::StrictMode);
    // File names are later appended to the base, which would land inside a query or fragment; such
    // a base gives an empty string.
    if (!IsWebAddress(base) || url.hasQuery() || url.hasFragment())
        return QString();
    // A base ending in "/app" becomes "/app/", so a name can be appended directly.
    if (!base.endsWith(QLatin1Char('/')))
        base += QLatin1Char('/');
    return base;
}

QString SiteBaseAddress()
{
    return SiteBaseAddress(platform::DataPath(QStringLiteral("kvpmtIniFile.INI")));
}

QString BannerAddress(const QString& base)
{
    // The site's own spelling of the page, doubled slashes included.
    return base + QStringLiteral("/webTj//kvsgpmtZS.asp");
}

bool OpenWebAddress(const QString& address, const std::function<bool(const QString&)>& opener)
{
    if (!IsWebAddress(address))
        return false;
    if (opener)
        return opener(address);
    return QDesktopServices::openUrl(QUrl(address, QUrl::StrictMode));
}

// ---------------------------------------------------------------------------

TWebDownload::TWebDownload(QNetworkAccessManager& manager, QObject* parent) : QObject(parent), manager_(manager)
{
    timer_.setSingleShot(true);
    connect(&timer_, &QTimer::timeout, this, &TWebDownload::Fail);
}

TWebDownload::~TWebDownload()
{
    Release();
}

void TWebDownload::Start(const QUrl& url, qint64 limit, int timeoutMs)
{
    // Starting again drops a running download without a Finished for it.
    Release();
    data_.clear();
    done_ = false;
    ok_ = false;
    url_ = url;
    limit_ = limit;
    if (!IsWebAddress(url)) {
        // Finished is emitted here before Start returns, so receivers must be connected
        // beforehand.
        Fail();
        return;
    }
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::UserVerifiedRedirectPolicy);
    request.setMaximumRedirectsAllowed(4);
    request.setTransferTimeout(timeoutMs);
    reply_ = manager_.get(request);
    QNetworkReply* reply = reply_;
    connect(reply, &QNetworkReply::redirected, this, [this, reply](const QUrl& target) {
        // Each hop is compared with the host of the first address, since url_ is not updated on
        // the way.
        const QUrl resolved = url_.resolved(target);
        if (IsWebAddress(resolved) && resolved.host().compare(url_.host(), Qt::CaseInsensitive) == 0)
            emit reply->redirectAllowed();
        else
            Fail();
    });
    connect(reply, &QNetworkReply::metaDataChanged, this, [this, reply] {
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        // An announced length over the limit fails before the body is read; without the header the
        // count in ReadSome decides.
        if (length.isValid() && length.toLongLong() > limit_)
            Fail();
    });
    connect(reply, &QNetworkReply::readyRead, this, &TWebDownload::ReadSome);
    connect(reply, &QNetworkReply::finished, this, &TWebDownload::Complete);
    // The transfer time-out only counts silence; this one bounds the whole.
    timer_.start(timeoutMs);
}

void TWebDownload::ReadSome()
{
    if (!reply_ || done_)
        return;
    // Asks for at most one byte beyond the limit. With a limit of 100 and 100 bytes held it reads
    // one more at most, and 101 is enough to fail without buffering the rest.
    data_ += reply_->read(limit_ + 1 - data_.size());
    if (data_.size() > limit_)
        Fail();
}

void TWebDownload::Complete()
{
    if (!reply_ || done_)
        return;
    // Takes the bytes still unread; this may exceed the limit and fail, hence the second test of
    // done_.
    ReadSome();
    if (done_)
        return;
    const int status = reply_->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // Other success codes, such as 204, count as failure too.
    const bool ok = reply_->error() == QNetworkReply::NoError && status == 200;
    Release();
    done_ = true;
    ok_ = ok;
    if (!ok)
        data_.clear();
    // Emitted last, when the state is final, so a receiver can read the data or start again.
    emit Finished(ok);
}

void TWebDownload::Fail()
{
    if (done_)
        return;
    // Abort sets done_ first, so a second failure cannot emit Finished twice.
    Abort();
    emit Finished(false);
}

void TWebDownload::Abort()
{
    if (done_)
        return;
    Release();
    done_ = true;
    ok_ = false;
    data_.clear();
}

void TWebDownload::Release()
{
    timer_.stop();
    if (QNetworkReply* reply = reply_) {
        reply_ = nullptr;
        // Abort emits finished at once: nothing of ours may hear it.
        disconnect(reply, nullptr, this, nullptr);
        reply->abort();
        // Deletion is deferred because Release can run inside one of the reply's own signals.
        reply->deleteLater();
    }
}

}  // namespace app
