/*
 * Checks for a newer release on a worker thread and shows the notice with its two links. The
 * worker's run asks for the version file and sleeps on a wait condition, while StartFetch and
 * EndFetch do the network work on the thread that created the check. The fetch flags and the data
 * pass between the two threads under one mutex, and Cancel wakes the sleeper through the same
 * condition. A number greater than the local one, together with two valid web addresses, leads to
 * the NewerReleaseFound signal. The dialog knows nothing of the thread: it receives the two
 * addresses as text and checks them again itself.
 */
#include "app/update_check.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontMetrics>
#include <QLabel>
#include <QLinearGradient>
#include <QMutexLocker>
#include <QNetworkAccessManager>
#include <QPainter>
#include <QPainterPath>
#include <QTemporaryDir>
#include <QToolButton>

#include <utility>

#include "support/ini_file.h"
#include "support/utilities.h"

namespace app {

QString UpdateVersionFileName()
{
    return QStringLiteral("Flowbanben.txt");
}

}  // namespace app

// ---------------------------------------------------------------------------
// TAutoUpdate

TAutoUpdate::TAutoUpdate(TUpdateCheckSettings settings, QObject* parent) : QThread(parent), settings_(std::move(settings))
{
    if (settings_.versionFileName.isEmpty())
        settings_.versionFileName = app::UpdateVersionFileName();
    // Until a newer release is found the page address is the site root and the download address
    // stays empty.
    pageAddress_ = settings_.baseAddress;
}

TAutoUpdate::~TAutoUpdate()
{
    // The download is dropped, so this waits only for the thread to unwind.
    Cancel();
    // The thread uses the mutex, the condition and the settings, so it must have ended before the
    // members are destroyed.
    wait();
}

void TAutoUpdate::Cancel()
{
    // Setting the flag under the mutex closes the gap between the waiter's test of it and its
    // going to sleep; otherwise the wake-up could fall into that gap and be lost.
    QMutexLocker lock(&mutex_);
    cancelled_ = true;
    fetched_.wakeAll();
    // The download stops on its own thread; a pending call dies with the
    // context.
    QMetaObject::invokeMethod(
        &fetchContext_,
        [this] {
            if (app::TWebDownload* download = download_) {
                // Abort emits no Finished, so EndFetch does not run for this download; the waiting
                // thread leaves because of the cancelled flag.
                download->Abort();
                download->deleteLater();
            }
        },
        Qt::QueuedConnection);
}

void TAutoUpdate::run()
{
    // An unknown local date would make every release look newer.
    const std::int32_t local = support::GetFileDateNumber(settings_.programPath);
    if (local < 0)
        return;
    QString page;
    QString download;
    const int remote = ReadRemoteVersion(page, download);
    // A failed read arrives as -1 and ends here too. Equal numbers count as up to date: local 7
    // against remote 7 reports nothing, remote 8 goes on.
    if (cancelled_ || remote < 0 || local >= remote)
        return;
    // The file is not signed: only web addresses reach the desktop.
    if (!app::IsWebAddress(page) || !app::IsWebAddress(download))
        return;
    // Both addresses are stored before the signal, so a receiver finds them already in place.
    pageAddress_ = page;
    downloadAddress_ = download;
    emit NewerReleaseFound(page, download);
}

int TAutoUpdate::ReadRemoteVersion(QString& page, QString& download)
{
    // A folder of our own: nothing of the user's is overwritten, and a
    // read-only program folder does not matter.
    const QString root = settings_.workFolder.isEmpty() ? QDir::tempPath() : settings_.workFolder;
    // The folder and whatever is left in it are removed when this object goes out of scope, on the
    // early returns as well.
    QTemporaryDir folder(root + QStringLiteral("/spe-update-XXXXXX"));
    if (!folder.isValid())
        return -1;
    // Only the last part of the name is used, so "a/b.txt" is saved as "b.txt" directly in the
    // temporary folder, while the fetch still asks for the full name.
    const QString path = folder.filePath(QFileInfo(settings_.versionFileName).fileName());
    if (DownloadVersionFile(path) != 0)
        return -1;
    support::IniFile ini;
    ini.Load(path);
    const QString fileVer = ini.ReadString(QStringLiteral("filever"), QStringLiteral("FileVer"));
    page = ini.ReadString(QStringLiteral("HTTP"), QStringLiteral("http"));
    download = ini.ReadString(QStringLiteral("DownLoadFile"), QStringLiteral("downloadfile"));
    bool ok = false;
    // The whole text must be a decimal integer: "12" gives 12, while "12a" or an empty text gives
    // -1, which run treats as a failed check.
    int remote = fileVer.toInt(&ok, 10);
    if (!ok)
        remote = -1;
    QFile::remove(path);
    return remote;
}

// Returns 0 once the complete file is on disk, and -1 for a bad address, a cancelled or failed
// fetch or a write error.
int TAutoUpdate::DownloadVersionFile(const QString& path)
{
    const QUrl address(settings_.baseAddress + settings_.versionFileName);
    // The fetch runs on the event loop of the context's thread. Waiting on that same thread would
    // block the loop that has to deliver the result.
    if (!app::IsWebAddress(address) || QThread::currentThread() == fetchContext_.thread())
        return -1;
    QByteArray data;
    {
        QMutexLocker lock(&mutex_);
        if (cancelled_)
            return -1;
        // The results of an earlier fetch are cleared before the new one is queued, and the mutex
        // is held until the wait, so EndFetch cannot report before this thread listens.
        fetchDone_ = false;
        fetchOk_ = false;
        fetchData_.clear();
        QMetaObject::invokeMethod(
            &fetchContext_, [this, address] { StartFetch(address); }, Qt::QueuedConnection);
        // The wait releases the mutex while it sleeps. The loop is needed because a wake-up alone
        // does not prove that either condition holds.
        while (!fetchDone_ && !cancelled_)
            fetched_.wait(&mutex_);
        if (cancelled_ || !fetchOk_)
            return -1;
        data = std::exchange(fetchData_, QByteArray());
    }
    QFile file(path);
    // A short write counts as a failure, and the partial file is removed so that it can't be read
    // as a version file.
    if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size()) {
        file.close();
        QFile::remove(path);
        return -1;
    }
    return 0;
}

void TAutoUpdate::StartFetch(const QUrl& address)
{
    // A cancel may arrive between the queueing of this call and its run; then no request is made.
    if (cancelled_) {
        EndFetch(false, {});
        return;
    }
    // Created here and not in the constructor of the check, and reused by later fetches; as a
    // child of the context it is deleted with it.
    if (!manager_)
        manager_ = new QNetworkAccessManager(&fetchContext_);
    auto* download = new app::TWebDownload(*manager_, &fetchContext_);
    download_ = download;
    // Connected before Start, because Start can emit Finished before it returns. The data is taken
    // before the download is scheduled for deletion.
    QObject::connect(download, &app::TWebDownload::Finished, &fetchContext_, [this, download](bool ok) {
        EndFetch(ok, download->Data());
        download->deleteLater();
    });
    download->Start(address, settings_.replyLimit, settings_.timeoutMs);
}

void TAutoUpdate::EndFetch(bool ok, const QByteArray& data)
{
    QMutexLocker lock(&mutex_);
    fetchDone_ = true;
    fetchOk_ = ok;
    // Data of a failed fetch is not handed on.
    fetchData_ = ok ? data : QByteArray();
    fetched_.wakeAll();
}

// ---------------------------------------------------------------------------
// TfmSoftUpdate

namespace {

// Sizes in pixels match the fixed pixel geometry of the dialog, whatever the screen's point
// scaling.
QFont PixelFont(const char* family, int pixels)
{
    QFont font(QString::fromUtf8(family));
    font.setPixelSize(pixels);
    return font;
}

// The picture of the upper panel: sky, a globe and a downward arrow.
class TSoftUpdatePicture : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        // Later shapes cover earlier ones, so the order is sky, globe, grid lines, arrow, and last
        // the dividing line along the bottom edge.
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QLinearGradient sky(0, 0, 0, height());
        sky.setColorAt(0, QColor(0xD8, 0xEA, 0xFB));
        sky.setColorAt(1, QColor(0xFF, 0xFF, 0xFF));
        p.fillRect(rect(), sky);
        const QRectF globe(18, 26, 58, 58);
        QRadialGradient sea(globe.center() - QPointF(10, 10), 40);
        sea.setColorAt(0, QColor(0x7F, 0xC4, 0xF5));
        sea.setColorAt(1, QColor(0x1E, 0x6F, 0xC0));
        p.setPen(QPen(QColor(0x15, 0x50, 0x90), 1.5));
        p.setBrush(sea);
        p.drawEllipse(globe);
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(QColor(255, 255, 255, 170), 1.2));
        // Taking 16 off both sides leaves an ellipse 26 wide inside the 58 wide globe, which reads
        // as a meridian.
        p.drawEllipse(globe.adjusted(16, 0, -16, 0));
        p.drawLine(QPointF(globe.left(), globe.center().y()), QPointF(globe.right(), globe.center().y()));
        p.drawLine(QPointF(globe.center().x(), globe.top()), QPointF(globe.center().x(), globe.bottom()));
        QPainterPath arrow;
        // The globe ends at x 76 and y 84, so the arrow starts at (72, 70) and its tip is at (72,
        // 98). Its head reaches x 85, just left of the links at 92.
        const double x = globe.right() - 4;
        const double y = globe.bottom() - 14;
        arrow.moveTo(x - 6, y);
        arrow.lineTo(x + 6, y);
        arrow.lineTo(x + 6, y + 14);
        arrow.lineTo(x + 13, y + 14);
        arrow.lineTo(x, y + 28);
        arrow.lineTo(x - 13, y + 14);
        arrow.lineTo(x - 6, y + 14);
        arrow.closeSubpath();
        p.setPen(QPen(QColor(0x1B, 0x7A, 0x2E), 1.2));
        p.setBrush(QColor(0x3C, 0xB8, 0x4F));
        p.drawPath(arrow);
        p.setPen(QColor(0xA0, 0xB8, 0xD0));
        p.drawLine(0, height() - 1, width(), height() - 1);
    }
};

QToolButton* LinkButton(const QString& text, QWidget* parent, const QRect& geometry, const char* name)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setText(text);
    button->setAutoRaise(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setGeometry(geometry);
    QFont font = PixelFont("宋体", 12);
    font.setUnderline(true);
    button->setFont(font);
    button->setStyleSheet(QStringLiteral("QToolButton { color: #0033CC; border: none; background: transparent; text-align: left; }"
                                         "QToolButton:disabled { color: gray; }"));
    return button;
}

QLabel* AddressLabel(const QString& address, QWidget* parent, const QRect& geometry, const char* name)
{
    auto* label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    // The font is set before the text is measured for eliding; measured with another font, the
    // shortened text could miss the label's width.
    label->setFont(PixelFont("宋体", 11));
    label->setStyleSheet(QStringLiteral("color: #505050;"));
    label->setGeometry(geometry);
    // Shown whole where it fits; the host at the front always shows.
    label->setText(QFontMetrics(label->font()).elidedText(address, Qt::ElideMiddle, geometry.width()));
    label->setToolTip(address);
    return label;
}

}  // namespace

TfmSoftUpdate::TfmSoftUpdate(const QString& pageAddress, const QString& downloadAddress, Opener opener)
    : QDialog(nullptr), pageAddress_(pageAddress), downloadAddress_(downloadAddress), opener_(std::move(opener))
{
    setObjectName(QStringLiteral("fmSoftUpdate"));
    setWindowTitle(QStringLiteral("软件更新"));
    setFixedSize(396, 176);
    setFont(PixelFont("宋体", 12));

    auto* top = new TSoftUpdatePicture(this);
    top->setObjectName(QStringLiteral("pnlTop"));
    // The panel ends at y 139, where the bottom panel begins; that one's height of 37 fills the
    // dialog's 176.
    top->setGeometry(1, 1, 394, 138);

    const QString host = QUrl(pageAddress_).host();
    btnHttp_ = LinkButton(QStringLiteral("发现新版本！请到网站 %1 的\n下载中心下载新版本。").arg(host), top,
                          QRect(92, 10, 296, 40), "btnHttp");
    AddressLabel(pageAddress_, top, QRect(96, 52, 292, 16), "lblHttp");
    btnDownloadfile_ = LinkButton(QStringLiteral("或直接点击这里"), top, QRect(92, 78, 296, 24), "btnDownloadfile");
    AddressLabel(downloadAddress_, top, QRect(96, 104, 292, 16), "lblDownloadfile");
    btnHttp_->setToolTip(pageAddress_);
    btnDownloadfile_->setToolTip(downloadAddress_);
    // The link to an invalid address stays visible but grey and cannot be clicked.
    btnHttp_->setEnabled(app::IsWebAddress(pageAddress_));
    btnDownloadfile_->setEnabled(app::IsWebAddress(downloadAddress_));

    auto* bottom = new QWidget(this);
    bottom->setObjectName(QStringLiteral("pnlBottom"));
    bottom->setGeometry(0, 139, 396, 37);
    btnOk_ = new QToolButton(bottom);
    btnOk_->setObjectName(QStringLiteral("btnOk"));
    btnOk_->setText(QStringLiteral("退出"));
    btnOk_->setGeometry(308, 6, 75, 25);

    connect(btnHttp_, &QToolButton::clicked, this, &TfmSoftUpdate::btnHttpClick);
    connect(btnDownloadfile_, &QToolButton::clicked, this, &TfmSoftUpdate::btnDownloadfileClick);
    connect(btnOk_, &QToolButton::clicked, this, &TfmSoftUpdate::btnOkClick);
}

void TfmSoftUpdate::btnHttpClick()
{
    app::OpenWebAddress(pageAddress_, opener_);
}

void TfmSoftUpdate::btnDownloadfileClick()
{
    app::OpenWebAddress(downloadAddress_, opener_);
}

void TfmSoftUpdate::btnOkClick()
{
    // Closing also ends the exec loop in ShowUpdateDialog.
    close();
}

namespace app {

void ShowUpdateDialog(const QString& page, const QString& download, const TfmSoftUpdate::Opener& opener,
                      const UpdateNoticeRunner& runner)
{
    // The notice lives on the stack, so a runner must be done with it when it returns and must not
    // keep the reference.
    TfmSoftUpdate notice(page, download, opener);
    if (runner)
        runner(notice);
    else {
        notice.setModal(true);
        notice.exec();
    }
}

}  // namespace app
