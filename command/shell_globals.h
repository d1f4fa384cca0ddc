// Globals of the document windows, in one place: the paint counter and the
// options the windows and the settings dialog share.
#pragma once

class QImage;

namespace platform {
class FrontBuffer;
}

// One more after every repaint of a document window; a tool that remembers
// an older value knows its XOR graphics were wiped.
extern int PaintCount;
// The crosshair follows the pointer (on by default).
extern bool BigCursorOption;
// Every render of a document window draws box frames around entities.
extern bool TextPickOption;
// Step of the settings dialog's micro move (drawing units); kept for it.
extern double MicroMoveDistance;

// A document window's repaint: the back buffer copied onto the front buffer
// the tools draw on, and the paint counter advanced.
void RepaintFrontBuffer(platform::FrontBuffer& front, const QImage& backBuffer);

// Remembered paint count of one pointer-move handler, shared by every tool
// object that uses the handler: Check answers whether a repaint happened
// since the handler's previous call.
class TPaintWatch {
public:
    bool Check();
    // A repaint since the handler's previous call, without taking note of it.
    bool Pending() const { return seen_ && saved_ != PaintCount; }

private:
    bool seen_ = false;
    int saved_ = 0;
};
