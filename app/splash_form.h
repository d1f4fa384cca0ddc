// The start-up picture: borderless, centred, closed by its own timer after
// three seconds. "KvStart.jpg" in the data folder replaces our picture and
// hides the title band.
#pragma once

#include <QDialog>

class QLabel;
class QTimer;
class QWidget;

class Tfengmianfm : public QDialog {
    Q_OBJECT

public:
    explicit Tfengmianfm(QWidget* parent = nullptr);

    QLabel* imgFengmian() const { return imgFengmian_; }
    QWidget* pnlSoftname() const { return pnlSoftname_; }
    QLabel* Lbsoftname() const { return Lbsoftname_; }
    QTimer* tmrClose() const { return tmrClose_; }

    // Our own picture, drawn here: 800 x 535.
    static QImage BuiltInPicture();

private:
    QLabel* imgFengmian_ = nullptr;
    QWidget* pnlSoftname_ = nullptr;
    QLabel* Lbsoftname_ = nullptr;
    QTimer* tmrClose_ = nullptr;
};
