// Pieces shared by the renders of the drawing: the bitmaps of output and the
// guard that keeps one faulty entity from spoiling a whole picture.
#pragma once

#include <QDebug>
#include <QImage>

#include <exception>

#include "entity/entity.h"

// A white RGB32 bitmap of width x height pixels for an output picture. A
// side below one pixel, beyond 32767 or a bitmap beyond 128 million pixels
// (half a gigabyte) is refused with the warning "请检查场地、纸张大小及比例尺
// 设置!", as is one the memory cannot hold: the answer is then a null image.
QImage NewOutputBitmap(double width, double height);
void WarnOutputBitmapSize();

// Runs one entity's draw step. An exception from it costs that entity's
// picture only; the first one of a render is logged.
template <class Step>
void DrawGuarded(const CEntity* entity, bool& logged, Step&& step)
{
    try {
        step();
    } catch (const std::exception& error) {
        if (!logged)
            qWarning() << "entity of type" << entity->typeId << "not drawn:" << error.what();
        logged = true;
    } catch (...) {
        if (!logged)
            qWarning() << "entity of type" << entity->typeId << "not drawn";
        logged = true;
    }
}
