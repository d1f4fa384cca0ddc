// Times repeated draws of one file, for /usr/bin/time -v:
//
//     play_probe play FILE [PLAYS]        read a metafile and play it PLAYS
//                                         times (1) onto a 640 x 480 canvas,
//                                         as repaints of a block holding it
//     play_probe zoom FILE UNITS [DS [W H]]
//                                         one entity record (an entity_draw
//                                         input) or a ".pmt" drawing, drawn
//                                         once on a W x H canvas (1600 x 900)
//                                         at UNITS drawing units a pixel and
//                                         the drawing scale DS (the drawing's
//                                         own), centred on its extent
//
// Prints what was drawn and the milliseconds the road took.
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "document/drawing.h"
#include "entity/entity_factory.h"
#include "platform/binary_file.h"
#include "platform/canvas.h"
#include "platform/metafile.h"
#include "platform/metafile_player.h"

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s play FILE [PLAYS] | zoom FILE UNITS [DS [W H]]\n", argv[0]);
        return 2;
    }
    QGuiApplication app(argc, argv);
    const QString path = QString::fromLocal8Bit(argv[2]);
    const char* road = argv[1];
    QElapsedTimer timer;
    if (std::strcmp(road, "play") == 0) {
        const int plays = argc > 3 ? std::atoi(argv[3]) : 1;
        timer.start();
        const platform::Metafile metafile = platform::Metafile::FromFile(path);
        platform::ImageCanvas canvas(640, 480);
        for (int i = 0; i < plays; ++i)
            platform::PlayMetafile(canvas, metafile, QRectF(20, 20, 600, 440));
        std::printf("play x%d: %lld ms\n", plays, static_cast<long long>(timer.elapsed()));
        return 0;
    }
    if (std::strcmp(road, "zoom") == 0 && argc > 3) {
        const double units = std::atof(argv[3]);
        const int w = argc > 6 ? std::atoi(argv[5]) : 1600;
        const int h = argc > 6 ? std::atoi(argv[6]) : 900;
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return 2;
        const QByteArray bytes = file.readAll();
        Tpmtgra drawing;
        if (path.endsWith(QLatin1String(".pmt"))) {
            platform::BinaryReader in(bytes);
            drawing.ReadFileRecord(in);
        } else {
            platform::BinaryReader in(bytes);
            drawing.AddEntity(ReadEntityWithType(in));
        }
        TBox2D extent;
        for (const auto& e : drawing.Entities()) {
            TBox2D box;
            e->GetExtent(box);
            extent = box;
        }
        const double ds = argc > 4 ? std::atof(argv[4]) : drawing.settings.drawingScale;
        platform::ImageCanvas canvas(w, h);
        TDrawMode view;
        // Drawing units a pixel are scale x 25.4 / dpi.
        const double scale = units * canvas.LogPixelsX() / 25.4;
        view.Init(&canvas, DrawNormal, scale, ds, w / 2.0, h / 2.0, 0, 0);
        // The extent's centre at the canvas centre.
        const double cx = (extent.minX + extent.maxX) / 2 * canvas.LogPixelsX() / 25.4;
        const double cy = (extent.minY + extent.maxY) / 2 * canvas.LogPixelsX() / 25.4;
        view.docOffsetX = cx;
        view.docOffsetY = cy;
        timer.start();
        drawing.Draw(view, false);
        std::printf("zoom %g units a pixel (%g px per unit) on %dx%d: %lld ms\n", units, 1 / view.PixelSize(), w, h,
                    static_cast<long long>(timer.elapsed()));
        return 0;
    }
    return 2;
}
