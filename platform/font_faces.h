// Face names stored in drawings name Windows fonts that Linux lacks; a
// substitution table maps them to installed faces. Names stay stored as
// written, only QFont resolves them.
#pragma once

#include <QString>
#include <QStringList>

namespace platform {

// Registers the substitutions with QFont once; later calls do nothing.
// ToQFont calls it too, so drawing works even if start-up forgot it.
void RegisterFontSubstitutions();

// Lets Qt's glyph cache hold glyphs up to 256 pixels (64 by default):
// larger glyphs are filled as outlines on every paint, which makes text in
// a zoomed-in view about ten times slower. It must run before the first
// text is painted; start-up and ToQFont call it, later calls do nothing,
// and a value set in the environment wins.
void EnableLargeGlyphCache();

// The installed faces tried for a stored face, best first (empty when the
// face is not in the table).
QStringList FontFaceSubstitutes(const QString& face);

}  // namespace platform
