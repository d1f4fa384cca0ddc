// Pieces shared by the renders of the drawing: the bitmaps of output and the
// guard that keeps one faulty entity from spoiling a whole picture.
#pragma once

#include <QDebug>
#include <QImage>

#include <exception>

#include "entity/entity.h"
#include "platform/canvas.h"

// A white RGB32 bitmap of width x height pixels for an output picture. A
// side below one pixel, beyond 32767 or a bitmap beyond 128 million pixels
// (half a gigabyte) is refused with the warning "请检查场地、纸张大小及比例尺
// 设置!", as is one the memory cannot hold: the answer is then a null image.
QImage NewOutputBitmap(double width, double height);
void WarnOutputBitmapSize();
// Paper millimetres as whole pixels at the screen's resolution (fractions
// dropped), the size unit of every output bitmap and metafile.
double WholeScreenPixels(double mm);

// The canvas state at the start of a render. An entity that fails half-way
// may leave a turned transform, a clip or a saved state behind; going back
// here keeps that from the entities after it. The state is restored when
// the render ends.
class TCanvasCheckpoint {
public:
    explicit TCanvasCheckpoint(platform::Canvas* canvas) : canvas_(canvas), level_(canvas ? canvas->SaveDC() : 0) {}
    ~TCanvasCheckpoint()
    {
        if (canvas_)
            canvas_->RestoreDC(level_);
    }
    TCanvasCheckpoint(const TCanvasCheckpoint&) = delete;
    TCanvasCheckpoint& operator=(const TCanvasCheckpoint&) = delete;
    void Recover()
    {
        if (!canvas_)
            return;
        canvas_->RestoreDC(level_);
        level_ = canvas_->SaveDC();
    }

private:
    platform::Canvas* canvas_;
    int level_;
};

// Runs one entity's draw step. An exception from it costs that entity's
// picture only: the canvas goes back to the checkpoint, and the first
// failure of a render is logged.
template <class Step>
void DrawGuarded(const CEntity* entity, TCanvasCheckpoint& checkpoint, bool& logged, Step&& step)
{
    try {
        step();
        return;
    } catch (const std::exception& error) {
        if (!logged)
            qWarning() << "entity of type" << entity->typeId << "not drawn:" << error.what();
    } catch (...) {
        if (!logged)
            qWarning() << "entity of type" << entity->typeId << "not drawn";
    }
    logged = true;
    checkpoint.Recover();
}
