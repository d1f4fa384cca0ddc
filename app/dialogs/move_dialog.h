// Offset and copy count of a linear array (and of moving by typed numbers).
// Built for one modal run on pointers to the caller's variables; OK writes
// them only when all three fields hold numbers and the count is 0 to 100.
#pragma once

#include <QDialog>

#include "geometry/position.h"

class QGroupBox;
class QLineEdit;
class QPushButton;
class TUpDown;

class Tmovefm : public QDialog {
    Q_OBJECT

public:
    Tmovefm(TPosition2D* offset, int* count, QWidget* parent = nullptr);

    QLineEdit* edtX() const { return edtX_; }
    QLineEdit* edtY() const { return edtY_; }
    QLineEdit* edtCopynumber() const { return edtCopynumber_; }
    TUpDown* ud1() const { return ud1_; }
    QPushButton* okbut() const { return okbut_; }
    QPushButton* Button2() const { return Button2_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void okbutClick();
    void cancelbutClick();

    TPosition2D* offset_;
    int* count_;

    QGroupBox* GroupBox1_ = nullptr;
    QLineEdit* edtX_ = nullptr;
    QLineEdit* edtY_ = nullptr;
    QLineEdit* edtCopynumber_ = nullptr;
    TUpDown* ud1_ = nullptr;
    QPushButton* okbut_ = nullptr;
    QPushButton* Button2_ = nullptr;
};
