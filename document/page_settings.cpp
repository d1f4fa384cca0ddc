/*
 * Copies page settings and moves them to and from their stored record. The writer and the reader
 * must go through the same fields in the same order, so a change to one needs its match in the
 * other.
 */
#include "document/page_settings.h"

#include "support/string_records.h"

void KvPrintDevMode::Set(int paperId_, int orientation_, const QString& paperName_)
{
    paperId = paperId_;
    orientation = orientation_;
    paperName = paperName_;
}

void KvPrintDevMode::Assign(const KvPrintDevMode& other)
{
    Set(other.paperId, other.orientation, other.paperName);
}

void SavePrintDevMode(const KvPrintDevMode& mode, platform::BinaryWriter& out)
{
    out.WriteInt32(kPrintDevModeVersion);
    out.WriteInt32(mode.paperId);
    out.WriteInt32(mode.orientation);
    support::WriteUString(out, mode.paperName);
}

void LoadPrintDevMode(KvPrintDevMode& mode, platform::BinaryReader& in)
{
    const std::int32_t version = in.ReadInt32();
    // Only the version has been consumed here. Zero and every higher version are read with the one
    // layout below.
    if (version < 0)
        return;
    // Read everything before touching the caller's settings, so a record cut
    // short leaves them whole.
    const std::int32_t paperId = in.ReadInt32();
    const std::int32_t orientation = in.ReadInt32();
    const QString paperName = support::ReadUString(in);
    mode.Set(paperId, orientation, paperName);
}
