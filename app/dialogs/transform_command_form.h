// The small modal panel "命令转换" of the mixed polyline tool: go back to
// drawing, finish, abandon, or switch to a polyline, arc or Bezier piece.
#pragma once

#include <QDialog>
#include <QPoint>

class QFrame;
class QToolButton;

class TfmTransformCmd : public QDialog {
    Q_OBJECT

public:
    // Modal results of the buttons.
    enum : int { ResultOk = 1, ResultCancel = 2, ResultYes = 6, ResultNo = 7 };

    explicit TfmTransformCmd(QWidget* parent = nullptr);

    // Command id of the piece chosen (10, 5, 15); -1 until one is.
    int selectedCommandId = -1;

    QToolButton* btn1() const { return btn1_; }
    QToolButton* btn2() const { return btn2_; }
    QToolButton* btn3() const { return btn3_; }
    QToolButton* btnBreakline() const { return btnBreakline_; }
    QToolButton* btnArc() const { return btnArc_; }
    QToolButton* btnBezierline() const { return btnBezierline_; }

private:
    void Choose(int commandId);

    QFrame* pnl1_ = nullptr;
    QToolButton* btn1_ = nullptr;
    QToolButton* btn2_ = nullptr;
    QToolButton* btn3_ = nullptr;
    QToolButton* btn4_ = nullptr;
    QToolButton* btnBreakline_ = nullptr;
    QToolButton* btnArc_ = nullptr;
    QToolButton* btnBezierline_ = nullptr;
};

namespace app {

// Builds the panel at the screen point, runs it modally once and frees it:
// its modal result (a closed panel answers 2), the chosen id written on 6.
int RunTransformCommandPanel(const QPoint& topLeft, int& selectedCommandId, QWidget* parent = nullptr);

}  // namespace app
