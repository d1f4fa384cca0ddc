// The system clipboard, for pictures the model hands over.
#pragma once

#include <QImage>

namespace platform {

// Puts the image on the system clipboard, replacing what it held. Does
// nothing without a GUI application.
void SetClipboardImage(const QImage& image);

}  // namespace platform
