/*
 * Builds a fixed-size dialog of absolutely placed widgets and fills in its texts later. The
 * constructor leaves title, version, telephone line and address blank; showEvent fetches them from
 * the branding functions on each showing, so a changed branding file appears at the next opening
 * of the same dialog.
 */
#include "app/about_box.h"

#include <QDesktopServices>
#include <QLabel>
#include <QPushButton>
#include <QUrl>

#include "app/branding.h"
#include "app/icons.h"

namespace {

// Sizes in pixels rather than points keep the text in step with the widgets' fixed pixel
// rectangles whatever the screen's DPI.
QFont PixelFont(const char* face, int pixels)
{
    QFont font(QString::fromUtf8(face));
    font.setPixelSize(pixels);
    return font;
}

}  // namespace

TAboutBox::TAboutBox(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("AboutBox"));
    setWindowTitle(QStringLiteral("关于"));
    setFixedSize(352, 256);

    programIcon_ = new QLabel(this);
    programIcon_->setObjectName(QStringLiteral("ProgramIcon"));
    programIcon_->setGeometry(20, 20, 48, 48);
    programIcon_->setPixmap(app::IconPixmap(QStringLiteral("program"), 48));

    lblSoftname_ = new QLabel(this);
    lblSoftname_->setObjectName(QStringLiteral("lblSoftname"));
    lblSoftname_->setGeometry(84, 26, 250, 36);
    lblSoftname_->setFont(PixelFont("隶书", 21));
    lblSoftname_->setStyleSheet(QStringLiteral("color: red;"));

    version_ = new QLabel(this);
    version_->setObjectName(QStringLiteral("Version"));
    version_->setGeometry(84, 80, 250, 22);

    lbTEL_ = new QLabel(this);
    lbTEL_->setObjectName(QStringLiteral("lbTEL"));
    lbTEL_->setGeometry(20, 120, 314, 26);
    lbTEL_->setFont(PixelFont("黑体", 15));
    lbTEL_->setStyleSheet(QStringLiteral("color: blue;"));

    webBut_ = new QPushButton(this);
    webBut_->setObjectName(QStringLiteral("WebBut"));
    webBut_->setGeometry(20, 160, 314, 24);
    webBut_->setFlat(true);
    QFont link = PixelFont("宋体", 12);
    link.setUnderline(true);
    webBut_->setFont(link);
    webBut_->setStyleSheet(QStringLiteral("color: blue;"));
    // The button's own text serves as the address, so whatever showEvent writes there is what a
    // click opens.
    connect(webBut_, &QPushButton::clicked, this,
            [this] { QDesktopServices::openUrl(QUrl(webBut_->text())); });

    btnExit_ = new QPushButton(QStringLiteral("退出"), this);
    btnExit_->setObjectName(QStringLiteral("btnExit"));
    // Centred by hand: 136 + 80 / 2 = 176, half of the 352 width.
    btnExit_->setGeometry(136, 210, 80, 28);
    connect(btnExit_, &QPushButton::clicked, this, &QDialog::close);
}

void TAboutBox::showEvent(QShowEvent* event)
{
    lblSoftname_->setText(app::ProductTitle());
    lbTEL_->setText(app::BrandedTelephone());
    const QString home = app::ProductHomePage();
    webBut_->setText(home);
    // Hiding the button on an empty address also keeps its click handler from being given an empty
    // URL.
    webBut_->setVisible(!home.isEmpty());
    version_->setText(app::VersionLine());
    QDialog::showEvent(event);
}
