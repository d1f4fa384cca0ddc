// A stand-alone up-down control bound to an edit field: its arrows (and the
// Up and Down keys in the edit) step the whole number in the edit within a
// range. The edit stays free text; only a step writes into it.
#pragma once

#include <QWidget>

class QLineEdit;
class QToolButton;

class TUpDown : public QWidget {
    Q_OBJECT

public:
    explicit TUpDown(QWidget* parent = nullptr);

    void Associate(QLineEdit* edit);
    QLineEdit* Associated() const { return edit_; }
    void SetRange(int min, int max);
    int Min() const { return min_; }
    int Max() const { return max_; }
    int Position() const { return position_; }
    void SetPosition(int position);

    // Moves by delta from the edit's number (from the last position when the
    // edit holds none), clamped to the range, and writes it into the edit.
    void Step(int delta);

    QToolButton* UpButton() const { return up_; }
    QToolButton* DownButton() const { return down_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QLineEdit* edit_ = nullptr;
    QToolButton* up_;
    QToolButton* down_;
    int min_ = 0;
    int max_ = 100;
    int position_ = 0;
};
