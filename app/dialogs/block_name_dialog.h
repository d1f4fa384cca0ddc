// "修改图块名": the display name of one library block. OK writes the edit's
// text (any text, the empty one included) into the entity; Cancel nothing.
#pragma once

#include <QDialog>

class CEntity;
class QLabel;
class QLineEdit;
class QPushButton;

class Tfmedittuku : public QDialog {
    Q_OBJECT

public:
    explicit Tfmedittuku(QWidget* parent = nullptr, CEntity* entity = nullptr);

    QLineEdit* edtzuhename() const { return edtzuhename_; }
    QPushButton* btnok() const { return btnok_; }
    QPushButton* btncancel() const { return btncancel_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void btnokClick();

    CEntity* entity_;
    QLabel* lbl1_ = nullptr;
    QLineEdit* edtzuhename_ = nullptr;
    QPushButton* btnok_ = nullptr;
    QPushButton* btncancel_ = nullptr;
};
