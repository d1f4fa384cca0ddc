#include "app/web_panel.h"

#include <QImage>
#include <QScrollBar>
#include <QStringDecoder>
#include <QTextDocument>
#include <optional>

#include "support/ini_file.h"

TWebPanel::TWebPanel(QWidget* parent) : QTextBrowser(parent), page_(manager_)
{
    setOpenLinks(false);
    setOpenExternalLinks(false);
    setFrameShape(QFrame::NoFrame);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Blank until a page arrives: the panel's own colour, not a white box.
    viewport()->setAutoFillBackground(false);
    setStyleSheet(QStringLiteral("QTextBrowser { background: transparent; }"));
    connect(&page_, &app::TWebDownload::Finished, this, &TWebPanel::PageArrived);
    connect(this, &QTextBrowser::anchorClicked, this, [this](const QUrl& link) {
        app::OpenWebAddress(address_.resolved(link).toString(), opener_);
    });
}

void TWebPanel::Navigate(const QString& address)
{
    for (app::TWebDownload* download : findChildren<app::TWebDownload*>(QString(), Qt::FindDirectChildrenOnly))
        delete download;
    pending_.clear();
    resources_.clear();
    html_.clear();
    address_ = QUrl(address, QUrl::StrictMode);
    // An address that is not http(s) fails like a page that cannot load.
    page_.Start(address_, limit_, timeoutMs_);
}

void TWebPanel::PageArrived(bool ok)
{
    if (!ok) {
        clear();
        emit NavigationError();
        return;
    }
    const QByteArray& bytes = page_.Data();
    // Pages of the site may be in code page 936 ("gb2312"), which Qt's own
    // decoders do not know: UTF-8 when the bytes are valid, else 936.
    const std::optional<QStringConverter::Encoding> encoding = QStringConverter::encodingForHtml(bytes);
    if (!encoding || *encoding == QStringConverter::Utf8) {
        html_ = support::DecodeSettingsText(bytes);
    } else {
        QStringDecoder decoder(*encoding);
        html_ = decoder.decode(bytes);
    }
    document()->setBaseUrl(address_);
    setHtml(html_);
    emit NavigationComplete();
}

bool TWebPanel::FromPageHost(const QUrl& url) const
{
    return app::IsWebAddress(url) && url.host().compare(address_.host(), Qt::CaseInsensitive) == 0 &&
           url.port(url.scheme() == QLatin1String("https") ? 443 : 80) ==
               address_.port(address_.scheme() == QLatin1String("https") ? 443 : 80);
}

namespace {

// What a resource that is refused or still on its way shows. Never a null
// value: the document would then read the name as a local file itself.
QVariant Placeholder(int type)
{
    if (type == QTextDocument::ImageResource) {
        QImage blank(1, 1, QImage::Format_ARGB32);
        blank.fill(Qt::transparent);
        return blank;
    }
    if (type == QTextDocument::StyleSheetResource)
        return QVariant(QString(QLatin1String("")));
    return QVariant(QByteArray(""));
}

}  // namespace

QVariant TWebPanel::loadResource(int type, const QUrl& name)
{
    // Never the text browser's own loading: it reads local files.
    const QUrl url = address_.resolved(name);
    if (!FromPageHost(url))
        return Placeholder(type);
    if (auto found = resources_.constFind(url); found != resources_.constEnd())
        return found->isEmpty() ? Placeholder(type) : QVariant(*found);
    if (type != QTextDocument::ImageResource && type != QTextDocument::StyleSheetResource)
        return Placeholder(type);
    if (pending_.contains(url) || resources_.size() + pending_.size() >= kResourceLimit)
        return Placeholder(type);
    pending_.insert(url);
    auto* download = new app::TWebDownload(manager_, this);
    connect(download, &app::TWebDownload::Finished, this,
            [this, download, url](bool ok) { ResourceArrived(download, url, ok); });
    download->Start(url, limit_, timeoutMs_);
    return Placeholder(type);
}

void TWebPanel::ResourceArrived(app::TWebDownload* download, const QUrl& url, bool ok)
{
    pending_.remove(url);
    // A failed one is remembered empty, so it is not asked for again.
    resources_.insert(url, ok ? download->Data() : QByteArray());
    download->deleteLater();
    if (pending_.isEmpty() && !html_.isEmpty()) {
        // Lay the page out again with what arrived.
        const int scroll = verticalScrollBar()->value();
        setHtml(html_);
        verticalScrollBar()->setValue(scroll);
    }
}
