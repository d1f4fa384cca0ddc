// Copies of one metafile block, read back, for /usr/bin/time -v:
//
//     share_probe write FILE  writes FILE: an A0 sheet of 5 copies of one block
//                             whose 240-byte EMF holds one STRETCHDIBITS of an
//                             empty run-length 8192 x 2048 bitmap of red
//     share_probe open FILE   reads the drawing and draws its view once
//     share_probe undo FILE   reads it, pushes it, scales every block, pushes,
//                             undoes and draws the view once
//
// Prints how many blocks show their bitmap at their centre, the decoded
// megabytes the budgets gave, and the milliseconds the road took.
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QtEndian>

#include <cstdio>
#include <cstring>
#include <memory>

#include "document/drawing.h"
#include "document/undo_ring.h"
#include "entity/graphic_block.h"
#include "platform/binary_file.h"
#include "platform/canvas.h"
#include "platform/decode_budget.h"

namespace {

constexpr QRgb kRed = 0xFFFF0000;

void Put32(QByteArray& b, std::uint32_t v)
{
    char bytes[4];
    qToLittleEndian(v, bytes);
    b.append(bytes, 4);
}

QByteArray PageBitmapEmf()
{
    const int w = 8192, h = 2048;
    QByteArray info;
    for (std::uint32_t v : {40u, std::uint32_t(w), std::uint32_t(h)})
        Put32(info, v);
    info.append("\x01\x00\x08\x00", 4);
    for (std::uint32_t v : {1u, 0u, 0u, 0u, 1u, 0u, 0x00FF0000u})
        Put32(info, v);
    const QByteArray bits("\x00\x01\x00\x00", 4);
    QByteArray record;
    Put32(record, 81);
    Put32(record, 80 + std::uint32_t(info.size() + bits.size()));
    for (std::uint32_t v : {0u, 0u, 399u, 299u, 0u, 0u, 0u, 0u, std::uint32_t(w), std::uint32_t(h), 80u,
                            std::uint32_t(info.size()), 80u + std::uint32_t(info.size()), 2u, 0u, 0x00CC0020u,
                            400u, 300u})
        Put32(record, v);
    record += info + bits;
    QByteArray eof;
    for (std::uint32_t v : {14u, 20u, 0u, 16u, 20u})
        Put32(eof, v);
    QByteArray emf;
    for (std::uint32_t v : {1u, 88u, 0u, 0u, 399u, 299u, 0u, 0u, 10583u, 7938u, 0x464D4520u, 0x10000u})
        Put32(emf, v);
    Put32(emf, 88 + std::uint32_t(record.size() + eof.size()));
    Put32(emf, 3);
    for (std::uint32_t v : {4u, 0u, 0u, 0u, 1024u, 768u, 320u, 240u})
        Put32(emf, v);
    return emf + record + eof;
}

int BlocksShowingTheirBitmap(const Tpmtgra& drawing)
{
    platform::ImageCanvas canvas(960, 680);
    canvas.Image().fill(Qt::white);
    TDrawMode view;
    view.Init(&canvas, DrawNormal, 5.0, 1.0, 480, 340, 0, 0);
    drawing.Draw(view, false);
    int showing = 0;
    for (const auto& entity : drawing.Entities()) {
        const auto* block = dynamic_cast<const CGraphic*>(entity.get());
        if (!block)
            continue;
        const TPosition2D centre = view.DocToDevice((block->p1 + block->p2) * 0.5);
        showing += canvas.Image().pixel(int(centre.x), int(centre.y)) == kRed;
    }
    return showing;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s write|open|undo FILE\n", argv[0]);
        return 2;
    }
    QGuiApplication app(argc, argv);
    const QString path = QString::fromLocal8Bit(argv[2]);
    const char* road = argv[1];
    if (std::strcmp(road, "write") == 0) {
        Tpmtgra drawing;
        drawing.pageWidth = 1189;
        drawing.pageHeight = 841;
        const TBlockPicture picture = TBlockPicture::FromBytes(PageBitmapEmf());
        for (int i = 0; i < 5; ++i) {
            const double x = -580 + i * 232.0;
            drawing.AddEntity(
                std::make_unique<CGraphic>(TPosition2D(x + 5, 390.0), TPosition2D(x + 227, -390.0), picture));
        }
        std::printf("EMF %lld bytes; copies showing their bitmap before the save: %d of 5\n",
                    static_cast<long long>(picture.Bytes().size()), BlocksShowingTheirBitmap(drawing));
        return drawing.SaveAs(path) ? 0 : 1;
    }
    QElapsedTimer timer;
    timer.start();
    platform::ResetDecodeBytesTaken();
    auto drawing = std::make_unique<Tpmtgra>();
    platform::BinaryReader in = platform::BinaryReader::FromFile(path);
    drawing->ReadFileRecord(in);
    if (std::strcmp(road, "undo") == 0) {
        TUndoRing ring;
        ring.Push(*drawing);
        for (const auto& entity : drawing->Entities())
            entity->Scale(TPosition2D(0, 0), 0.5, 0.5);
        ring.Push(*drawing);
        platform::ResetDecodeBytesTaken();
        if (!ring.Undo(drawing))
            return 1;
    } else if (std::strcmp(road, "open") != 0) {
        return 2;
    }
    const int showing = BlocksShowingTheirBitmap(*drawing);
    std::printf("%s: %d of %d blocks show their bitmap, %lld MB decoded, in %lld ms\n", road, showing,
                drawing->GetCount(), static_cast<long long>(platform::DecodeBytesTaken() >> 20),
                static_cast<long long>(timer.elapsed()));
    return 0;
}
