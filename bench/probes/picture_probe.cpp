// Times one picture road on one file, for /usr/bin/time -v:
//
//     picture_probe bmp FILE    decode through PictureFile::FromBytes
//     picture_probe tool FILE   the picture tool's LoadPictureImage
//     picture_probe play FILE   read a metafile and play it once onto a small canvas
//     picture_probe export FILE a drawing holding the metafile as a block, exported
//                               as WMF and EMF
//
// Prints the result's size and the milliseconds the road took.
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <cstdio>
#include <cstring>
#include <memory>

#include "command/create_pic.h"
#include "document/drawing.h"
#include "entity/graphic_block.h"
#include "platform/binary_file.h"
#include "platform/canvas.h"
#include "platform/image_files.h"
#include "platform/metafile.h"
#include "platform/metafile_player.h"

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s bmp|tool|play|export FILE\n", argv[0]);
        return 2;
    }
    QGuiApplication app(argc, argv);
    const QString path = QString::fromLocal8Bit(argv[2]);
    QElapsedTimer timer;
    QSize size;
    QString error;
    if (std::strcmp(argv[1], "bmp") == 0) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return 2;
        const QByteArray bytes = file.readAll();
        timer.start();
        const platform::PictureFile picture = platform::PictureFile::FromBytes(bytes);
        size = picture.Size();
        error = picture.ErrorText();
    } else if (std::strcmp(argv[1], "tool") == 0) {
        timer.start();
        size = LoadPictureImage(path).size();
    } else if (std::strcmp(argv[1], "play") == 0) {
        timer.start();
        const platform::Metafile metafile = platform::Metafile::FromFile(path);
        platform::ImageCanvas canvas(64, 48);
        platform::PlayMetafile(canvas, metafile, QRectF(4, 4, 56, 40));
        size = metafile.LogicalSize();
    } else if (std::strcmp(argv[1], "export") == 0) {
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
        for (const char* name : {"/export.wmf", "/export.emf"})
            if (drawing.ExportPicture(dir.path() + QLatin1String(name)) != TExportResult::Written)
                error = QStringLiteral("not written");
    } else {
        return 2;
    }
    std::printf("%s: %dx%d in %lld ms%s%s\n", argv[1], size.width(), size.height(),
                static_cast<long long>(timer.elapsed()), error.isEmpty() ? "" : ", ", qPrintable(error));
    return 0;
}
