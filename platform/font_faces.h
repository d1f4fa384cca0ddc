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

// The largest glyph, in pixels, that Qt's raster engine draws from its
// glyph cache: 64 unless QT_MAX_CACHED_GLYPH_SIZE says otherwise. We leave
// it at Qt's default: with a larger value, Qt 6.4 draws nothing at all for
// glyphs from 64 pixels up to that value.
int GlyphCacheSize();

// The installed faces tried for a stored face, best first (empty when the
// face is not in the table).
QStringList FontFaceSubstitutes(const QString& face);

}  // namespace platform
