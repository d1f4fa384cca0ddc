// Angle and copy count of a polar array. Built for one modal run on pointers
// to the caller's variables, which it does not show; OK writes the angle in
// radians (counter-clockwise) and the count (0 to 100), Cancel nothing.
#pragma once

#include <QDialog>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class TUpDown;

class TfmRotateSet : public QDialog {
    Q_OBJECT

public:
    TfmRotateSet(double* angle, int* count, QWidget* parent = nullptr);

    QLineEdit* edtAngle() const { return edtAngle_; }
    QLineEdit* edtNumber() const { return edtNumber_; }
    TUpDown* udNumber() const { return udNumber_; }
    QPushButton* btnOk() const { return btnOk_; }
    QPushButton* btnCancel() const { return btnCancel_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void btnOkClick();
    void btnCancelClick();

    double* angle_;
    int* count_;

    QLabel* lbl2_ = nullptr;
    QLineEdit* edtAngle_ = nullptr;
    QGroupBox* grpCopynumber_ = nullptr;
    QLineEdit* edtNumber_ = nullptr;
    TUpDown* udNumber_ = nullptr;
    QPushButton* btnOk_ = nullptr;
    QPushButton* btnCancel_ = nullptr;
};
