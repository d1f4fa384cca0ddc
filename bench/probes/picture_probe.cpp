// Times one picture road on one file, for /usr/bin/time -v:
//
//     picture_probe bmp FILE    decode through PictureFile::FromBytes
//     picture_probe tool FILE   the picture tool's LoadPictureImage
//     picture_probe place FILE  the picture tool's whole road: the file read, its
//                               bitmap made, a drawing holding it saved
//     picture_probe play FILE   read a metafile and play it once onto a small canvas
//     picture_probe play3 FILE  the same, three plays (three repaints)
//     picture_probe export FILE a drawing holding the metafile as a block, exported
//                               as WMF and EMF
//     picture_probe open FILE   read a drawing file
//     picture_probe draw FILE   read a drawing file and draw its view three times
//     picture_probe save FILE   read a drawing file and save it again
//     picture_probe photos FILE writes FILE: a drawing of ten 2-megapixel photos
//                               stored as our writer stores them (24-bit bitmaps)
//
// Prints the result's size (a drawing's entity count, a save's bytes) and
// the milliseconds the road took.
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <cstdio>
#include <cstring>
#include <memory>

#include "command/create_pic.h"
#include "document/drawing.h"
#include "entity/graphic_block.h"
#include "entity/picture.h"
#include "platform/binary_file.h"
#include "platform/canvas.h"
#include "platform/image_files.h"
#include "platform/metafile.h"
#include "platform/metafile_player.h"

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s bmp|tool|play|play3|export|open|draw|save|photos FILE\n", argv[0]);
        return 2;
    }
    QGuiApplication app(argc, argv);
    const QString path = QString::fromLocal8Bit(argv[2]);
    const char* road = argv[1];
    QElapsedTimer timer;
    QSize size;
    QString error;
    auto readDrawing = [&](Tpmtgra& drawing) {
        platform::BinaryReader in = platform::BinaryReader::FromFile(path);
        drawing.ReadFileRecord(in);
        size = QSize(drawing.GetCount(), 1);
    };
    if (std::strcmp(road, "bmp") == 0) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return 2;
        const QByteArray bytes = file.readAll();
        timer.start();
        const platform::PictureFile picture = platform::PictureFile::FromBytes(bytes);
        size = picture.Size();
        error = picture.ErrorText();
    } else if (std::strcmp(road, "tool") == 0) {
        timer.start();
        size = LoadPictureImage(path).size();
    } else if (std::strcmp(road, "place") == 0) {
        timer.start();
        const QImage image = LoadPictureImage(path);
        const platform::PictureFile bitmap = PictureToolBitmap(image);
        size = bitmap.Size();
        Tpmtgra drawing;
        drawing.AddEntity(std::make_unique<CPicture>(TPosition2D(0, 40), TPosition2D(40, 0), TBlockPicture(bitmap),
                                                     QStringLiteral(".bmp")));
        QTemporaryDir dir;
        const QString saved = dir.path() + QStringLiteral("/placed.pmt");
        if (!drawing.SaveAs(saved))
            error = QStringLiteral("not saved");
        std::printf("saved: %lld bytes\n", static_cast<long long>(QFileInfo(saved).size()));
    } else if (std::strcmp(road, "play") == 0 || std::strcmp(road, "play3") == 0) {
        timer.start();
        const platform::Metafile metafile = platform::Metafile::FromFile(path);
        platform::ImageCanvas canvas(64, 48);
        for (int i = 0; i < (std::strcmp(road, "play3") == 0 ? 3 : 1); ++i)
            platform::PlayMetafile(canvas, metafile, QRectF(4, 4, 56, 40));
        size = metafile.LogicalSize();
    } else if (std::strcmp(road, "export") == 0) {
        // As the user exports: from a drawing read back from its file record.
        Tpmtgra made;
        made.pageWidth = 120;
        made.pageHeight = 90;
        const platform::Metafile metafile = platform::Metafile::FromFile(path);
        size = metafile.LogicalSize();
        made.AddEntity(std::make_unique<CGraphic>(TPosition2D(10, 10), TPosition2D(60, 40), TBlockPicture(metafile)));
        platform::BinaryWriter out;
        made.WriteFileRecord(out);
        Tpmtgra drawing;
        platform::BinaryReader in(out.Buffer());
        drawing.ReadFileRecord(in);
        QTemporaryDir dir;
        timer.start();
        for (const char* name : {"/export.wmf", "/export.emf"}) {
            const QString file = dir.path() + QLatin1String(name);
            if (drawing.ExportPicture(file) != TExportResult::Written)
                error = QStringLiteral("not written");
            std::printf("%s: %lld bytes\n", name + 1, static_cast<long long>(QFileInfo(file).size()));
        }
    } else if (std::strcmp(road, "open") == 0) {
        timer.start();
        Tpmtgra drawing;
        readDrawing(drawing);
    } else if (std::strcmp(road, "draw") == 0) {
        timer.start();
        Tpmtgra drawing;
        readDrawing(drawing);
        platform::ImageCanvas canvas(800, 600);
        for (int i = 0; i < 3; ++i) {
            TDrawMode view;
            view.Init(&canvas, DrawNormal, 0.2, 1.0, 400, 300, 0, 0);
            drawing.Draw(view, false);
        }
    } else if (std::strcmp(road, "save") == 0) {
        timer.start();
        Tpmtgra drawing;
        readDrawing(drawing);
        QTemporaryDir dir;
        const QString saved = dir.path() + QStringLiteral("/saved.pmt");
        if (!drawing.SaveAs(saved))
            error = QStringLiteral("not saved");
        std::printf("saved: %lld bytes\n", static_cast<long long>(QFileInfo(saved).size()));
    } else if (std::strcmp(road, "photos") == 0) {
        QImage photo(1600, 1250, QImage::Format_RGB32);
        for (int y = 0; y < photo.height(); ++y)
            for (int x = 0; x < photo.width(); ++x)
                photo.setPixel(x, y, qRgb(x % 256, y % 256, (x ^ y) % 256));
        const platform::PictureFile bitmap = platform::PictureFile::FromImage(photo, platform::PictureKind::Bmp);
        Tpmtgra drawing;
        for (int i = 0; i < 10; ++i)
            drawing.AddEntity(std::make_unique<CPicture>(TPosition2D(i * 20.0, 0.0), TPosition2D(i * 20.0 + 16, -12.5),
                                                         TBlockPicture(bitmap), QStringLiteral(".bmp")));
        timer.start();
        if (!drawing.SaveAs(path))
            error = QStringLiteral("not saved");
        size = QSize(drawing.GetCount(), 1);
    } else {
        return 2;
    }
    std::printf("%s: %dx%d in %lld ms%s%s\n", road, size.width(), size.height(),
                static_cast<long long>(timer.elapsed()), error.isEmpty() ? "" : ", ", qPrintable(error));
    return 0;
}
