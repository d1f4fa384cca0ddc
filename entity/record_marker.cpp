/*
 * Decides from a record's first int32 which layout its reader should follow, stepping back when
 * that value belongs to the base part.
 */
#include "entity/record_marker.h"

#include <string>

#include "platform/binary_file.h"
#include "platform/read_error.h"

std::int32_t ReadRecordMarker(platform::BinaryReader& in, const TMarkerPolicy& policy)
{
    const std::int32_t marker = in.ReadInt32();
    // With newest -3 and firstOwn -1, a 5 is handed back, -2 is returned and -7 becomes -3 or an
    // error.
    if (marker > policy.firstOwn) {
        in.Seek(in.Position() - 4);
        return kUnmarkedLayout;
    }
    if (marker >= policy.newest)
        return marker;
    if (policy.refuseBeyondNewest)
        throw platform::ReadError(std::string(policy.what) + ": unknown record marker " + std::to_string(marker));
    return policy.newest;
}

void ReadOnlyRecordMarker(platform::BinaryReader& in, const char* what, std::int32_t only)
{
    const std::int32_t marker = in.ReadInt32();
    if (marker != only)
        throw platform::ReadError(std::string(what) + ": unknown record marker " + std::to_string(marker));
}
