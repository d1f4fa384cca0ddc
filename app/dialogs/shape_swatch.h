// A rounded shape drawn with a pen colour, a stored pen style (0 solid ...
// 5 none) and a fill colour: the property dialog's swatches and the style
// chooser's line samples. A press is reported, nothing else.
#pragma once

#include <QWidget>

#include "platform/colour.h"

class TShape : public QWidget {
    Q_OBJECT

public:
    explicit TShape(QWidget* parent = nullptr);

    platform::TColor PenColor() const { return penColor_; }
    void SetPenColor(platform::TColor colour);
    int PenStyle() const { return penStyle_; }
    void SetPenStyle(int style);
    platform::TColor BrushColor() const { return brushColor_; }
    void SetBrushColor(platform::TColor colour);
    int PenWidth() const { return penWidth_; }
    void SetPenWidth(int width);

signals:
    void pressed();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    platform::TColor penColor_ = platform::kBlack;
    int penStyle_ = 0;
    platform::TColor brushColor_ = platform::kWhite;
    int penWidth_ = 1;
};
