// The marker that opens every entity record, read one way for every class.
#pragma once

#include <cstdint>

namespace platform {
class BinaryReader;
}

// Which markers a class reads and what they select. A record opens with the
// class's own negative marker; a value its class never wrote (0 or more, or
// a marker above firstOwn, which is the base part's) means a record from
// before the class had markers: those 4 bytes belong to the base part.
struct TMarkerPolicy {
    const char* what;                // the class, for the read error
    std::int32_t newest;             // the marker the class writes
    std::int32_t firstOwn = -1;      // the least negative marker of the class
    bool refuseBeyondNewest = false; // markers below newest: refused, or read as newest
};

// The layout of a record without the class's marker.
constexpr std::int32_t kUnmarkedLayout = 0;

// Reads the marker and returns the layout it selects: kUnmarkedLayout, with
// the reader stepped back so the base part reads those bytes, or a marker
// in [newest, firstOwn]. A marker beyond newest is read as newest unless the
// policy refuses it (platform::ReadError).
std::int32_t ReadRecordMarker(platform::BinaryReader& in, const TMarkerPolicy& policy);

// For classes that have only ever written the one marker `only`: any other
// value is refused (platform::ReadError) after its 4 bytes, with no step
// back, since no older layout exists to read them as.
void ReadOnlyRecordMarker(platform::BinaryReader& in, const char* what, std::int32_t only);
