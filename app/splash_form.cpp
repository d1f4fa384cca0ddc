/*
 * Shows a frameless start-up window with a picture and a red title band, and closes it by itself
 * after three seconds. The constructor starts from a picture painted in code and replaces it with
 * KvStart.jpg from the data folder if that file opens and decodes. The final picture sets the
 * window's size, which the band's position and the centring on the screen then depend on.
 */
#include "app/splash_form.h"

#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QScreen>
#include <QTimer>

#include "app/branding.h"
#include "platform/data_folder.h"
#include "platform/jpeg_codec.h"

QImage Tfengmianfm::BuiltInPicture()
{
    QImage image(800, 535, QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 0, 535);
    sky.setColorAt(0, QColor(232, 240, 250));
    sky.setColorAt(1, QColor(196, 214, 236));
    p.fillRect(image.rect(), sky);
    // A sheet with a small site plan on it: the program's subject.
    p.setPen(QPen(QColor(70, 90, 120), 2));
    p.setBrush(Qt::white);
    p.drawRect(470, 60, 290, 205);
    // Flat caps end the thick road line exactly at its end points instead of half a pen width
    // beyond.
    p.setPen(QPen(QColor(150, 150, 150), 10, Qt::SolidLine, Qt::FlatCap));
    p.drawLine(480, 200, 750, 200);
    p.setPen(QPen(QColor(40, 60, 160), 2));
    p.setBrush(QColor(200, 220, 250));
    p.drawRect(500, 90, 90, 70);
    p.drawRect(620, 110, 110, 50);
    p.setPen(QPen(QColor(200, 60, 40), 2));
    p.drawEllipse(QPointF(560, 235), 22, 22);
    p.drawLine(560, 235, 690, 235);
    p.setPen(QPen(QColor(70, 90, 120), 1));
    // Eleven ticks below the sheet: ten steps of 29 cover its width of 290, from 470 to 760.
    for (int x = 470; x <= 760; x += 29)
        p.drawLine(x, 268, x, 272);
    return image;
}

Tfengmianfm::Tfengmianfm(QWidget* parent) : QDialog(parent, Qt::FramelessWindowHint | Qt::Dialog)
{
    setObjectName(QStringLiteral("fengmianfm"));
    // The dialog deletes itself when closed, so it must be created with new and not used after
    // that.
    setAttribute(Qt::WA_DeleteOnClose);

    imgFengmian_ = new QLabel(this);
    imgFengmian_->setObjectName(QStringLiteral("imgFengmian"));
    QImage picture = BuiltInPicture();

    pnlSoftname_ = new QWidget(this);
    pnlSoftname_->setObjectName(QStringLiteral("pnlSoftname"));
    Lbsoftname_ = new QLabel(pnlSoftname_);
    Lbsoftname_->setObjectName(QStringLiteral("Lbsoftname"));
    QFont font(QStringLiteral("隶书"));
    font.setPixelSize(27);
    font.setUnderline(true);
    Lbsoftname_->setFont(font);
    Lbsoftname_->setStyleSheet(QStringLiteral("color: red; background: transparent;"));
    Lbsoftname_->setAlignment(Qt::AlignCenter);
    Lbsoftname_->setText(app::ProductTitle());

    const QString custom = platform::DataPath(QStringLiteral("KvStart.jpg"));
    QFile file(custom);
    // A missing file just fails to open, which leaves the painted picture in place.
    if (file.open(QIODevice::ReadOnly)) {
        const QImage decoded = platform::DecodeJpeg(file.readAll());
        // A picture that does not decode keeps ours and the title band.
        if (!decoded.isNull()) {
            picture = decoded;
            // A custom picture takes the place of the title band as well.
            pnlSoftname_->hide();
        }
    }
    imgFengmian_->setPixmap(QPixmap::fromImage(picture));
    imgFengmian_->setGeometry(0, 0, picture.width(), picture.height());
    setFixedSize(picture.size());
    // Uses height(), so it must come after setFixedSize.
    pnlSoftname_->setGeometry(0, height() / 2, 501, 40);
    Lbsoftname_->setGeometry(0, 0, 501, 40);

    if (QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());

    tmrClose_ = new QTimer(this);
    tmrClose_->setObjectName(QStringLiteral("tmrClose"));
    tmrClose_->setInterval(3000);
    tmrClose_->setSingleShot(true);
    // The timer is a child of the dialog, so closing the window early destroys it too.
    connect(tmrClose_, &QTimer::timeout, this, &QDialog::close);
    tmrClose_->start();
}
