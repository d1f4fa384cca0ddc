// The About box: product title, version line, telephone line and the home
// page button (hidden when there is no address).
#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

class TAboutBox : public QDialog {
    Q_OBJECT

public:
    explicit TAboutBox(QWidget* parent = nullptr);

    QLabel* ProgramIcon() const { return programIcon_; }
    QLabel* lblSoftname() const { return lblSoftname_; }
    QLabel* Version() const { return version_; }
    QLabel* lbTEL() const { return lbTEL_; }
    QPushButton* WebBut() const { return webBut_; }
    QPushButton* btnExit() const { return btnExit_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    QLabel* programIcon_ = nullptr;
    QLabel* lblSoftname_ = nullptr;
    QLabel* version_ = nullptr;
    QLabel* lbTEL_ = nullptr;
    QPushButton* webBut_ = nullptr;
    QPushButton* btnExit_ = nullptr;
};
