// Hand-assembled EMF bytes for the metafile tests: a header counting the
// records, the records and the end-of-file record.
#pragma once

#include <QByteArray>
#include <QRect>

#include <cmath>
#include <cstdint>
#include <vector>

#include "platform/metafile/metafile_records.h"

namespace platform::test {

// One record of the given type around its parameter bytes.
inline QByteArray EmfRecord(std::uint32_t type, const RecordFields& f)
{
    RecordFields r;
    r.U32(type);
    r.U32(std::uint32_t(8 + f.Size()));
    r.Bytes(f.bytes);
    return r.bytes;
}

// An EMF of width x height pixels at 96 dpi holding the records.
inline QByteArray EmfOf(int width, int height, const std::vector<QByteArray>& records)
{
    QByteArray body;
    for (const QByteArray& r : records)
        body += r;
    RecordFields eof;
    eof.U32(emf::Eof);
    eof.U32(20);
    eof.U32(0);
    eof.U32(16);
    eof.U32(20);
    RecordFields h;
    h.U32(emf::Header);
    h.U32(88);
    h.Box(QRect(0, 0, width, height));
    h.I32(0);
    h.I32(0);
    h.I32(std::int32_t(std::lround(width * 2540.0 / 96)));
    h.I32(std::int32_t(std::lround(height * 2540.0 / 96)));
    h.U32(emf::Signature);
    h.U32(emf::Version);
    h.U32(std::uint32_t(88 + body.size() + eof.Size()));
    h.U32(std::uint32_t(records.size() + 2));
    h.U16(1);
    h.U16(0);
    h.U32(0);
    h.U32(0);
    h.U32(0);
    h.I32(1920);
    h.I32(1440);
    h.I32(508);
    h.I32(381);
    return h.bytes + body + eof.bytes;
}

// A STRETCHDIBITS record drawing the whole DIB (info block, bits) of
// sourceW x sourceH pixels over the logical box x, y, w, h, the record's
// bounds being boundsW x boundsH.
inline QByteArray StretchDibitsRecord(const QByteArray& info, const QByteArray& bits, int sourceW, int sourceH,
                                      std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h,
                                      int boundsW, int boundsH)
{
    RecordFields f;
    f.Box(QRect(0, 0, boundsW, boundsH));
    f.I32(x);
    f.I32(y);
    f.I32(0);
    f.I32(0);
    f.I32(sourceW);
    f.I32(sourceH);
    const std::uint32_t head = 8 + 16 + 14 * 4;
    f.U32(head);
    f.U32(std::uint32_t(info.size()));
    f.U32(std::uint32_t(head + info.size()));
    f.U32(std::uint32_t(bits.size()));
    f.U32(0);  // RGB colours
    f.U32(gdi::SrcCopy);
    f.I32(w);
    f.I32(h);
    f.Bytes(info);
    f.Bytes(bits);
    f.Pad4();
    return EmfRecord(emf::StretchDIBits, f);
}

}  // namespace platform::test
