/*
 * Maps stored font face names to substitute faces through one fixed table, which serves both the
 * registration with QFont and direct lookups, so the two agree on faces and their order. It also
 * reads Qt's glyph cache limit from the environment.
 */
#include "platform/font_faces.h"

#include <QFont>

namespace platform {

namespace {

struct FaceSubstitution {
    const char16_t* face;
    const char16_t* first;
    const char16_t* second;  // nullptr when there is no second choice
};

// There is no free Lishu face; Kai is the nearest in feel.
constexpr FaceSubstitution kSubstitutions[] = {
    {u"宋体", u"AR PL UMing CN", nullptr},
    {u"新宋体", u"AR PL UMing CN", nullptr},
    {u"仿宋", u"AR PL UMing CN", nullptr},
    {u"仿宋_GB2312", u"AR PL UMing CN", nullptr},
    {u"黑体", u"WenQuanYi Zen Hei", u"Noto Sans CJK SC"},
    {u"隶书", u"AR PL UKai CN", nullptr},
    {u"楷体", u"AR PL UKai CN", nullptr},
    {u"楷体_GB2312", u"AR PL UKai CN", nullptr},
    {u"Tahoma", u"DejaVu Sans", u"Liberation Sans"},
    {u"Arial", u"DejaVu Sans", u"Liberation Sans"},
    {u"MS Sans Serif", u"DejaVu Sans", u"Liberation Sans"},
    {u"Verdana", u"DejaVu Sans", u"Liberation Sans"},
    {u"Times New Roman", u"Liberation Serif", nullptr},
    {u"Courier New", u"Liberation Mono", nullptr},
};

// The first choice stays in front, as the order of the list is the order of preference.
QStringList SubstitutesOf(const FaceSubstitution& s)
{
    QStringList list{QString::fromUtf16(s.first)};
    if (s.second)
        list.append(QString::fromUtf16(s.second));
    return list;
}

}  // namespace

int GlyphCacheSize()
{
    bool ok = false;
    const int size = qEnvironmentVariableIntValue("QT_MAX_CACHED_GLYPH_SIZE", &ok);
    // An unset, non-numeric, zero or negative setting falls back to 64.
    return ok && size > 0 ? size : 64;
}

void RegisterFontSubstitutions()
{
    // A function-local static runs the registration exactly once, thread-safe.
    static const bool registered = [] {
        for (const FaceSubstitution& s : kSubstitutions)
            QFont::insertSubstitutions(QString::fromUtf16(s.face), SubstitutesOf(s));
        return true;
    }();
    (void)registered;
}

QStringList FontFaceSubstitutes(const QString& face)
{
    // Compared without regard to case, so "arial" finds the Arial row and yields DejaVu Sans, then
    // Liberation Sans.
    for (const FaceSubstitution& s : kSubstitutions)
        if (face.compare(QString::fromUtf16(s.face), Qt::CaseInsensitive) == 0)
            return SubstitutesOf(s);
    return {};
}

}  // namespace platform
