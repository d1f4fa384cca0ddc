// Horizontal and vertical scale factors. Built for one modal run on pointers
// to the caller's variables; OK writes both (y := x while "横纵设置相同" is
// checked), Cancel nothing.
#pragma once

#include <QDialog>

class QCheckBox;
class QLineEdit;
class QPushButton;

class TfmZoomOutSet : public QDialog {
    Q_OBJECT

public:
    TfmZoomOutSet(double* xFactor, double* yFactor, QWidget* parent = nullptr);

    QCheckBox* chkZoom() const { return chkZoom_; }
    QLineEdit* edtBili_x() const { return edtBili_x_; }
    QLineEdit* edtBili_y() const { return edtBili_y_; }
    QPushButton* btnOk() const { return btnOk_; }
    QPushButton* btnCancel() const { return btnCancel_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void btnOkClick();
    void btnCancelClick();

    double* xFactor_;
    double* yFactor_;

    QCheckBox* chkZoom_ = nullptr;
    QLineEdit* edtBili_x_ = nullptr;
    QLineEdit* edtBili_y_ = nullptr;
    QPushButton* btnOk_ = nullptr;
    QPushButton* btnCancel_ = nullptr;
};
