// Times the metafile exports of one drawing file, for /usr/bin/time -v:
//
//     export_probe FILE [N]  read the drawing, paste its first entity until
//                            there are N of it (as the copy tool does: the
//                            copies share its picture), export it to ".emf"
//                            and ".wmf"
//
// Prints each file's bytes and the milliseconds both took.
#include <QElapsedTimer>
#include <QFileInfo>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>

#include "document/drawing.h"
#include "entity/entity.h"
#include "platform/binary_file.h"

int main(int argc, char** argv)
{
    if (argc != 2 && argc != 3) {
        std::fprintf(stderr, "usage: %s FILE [COPIES]\n", argv[0]);
        return 2;
    }
    QGuiApplication app(argc, argv);
    Tpmtgra drawing;
    platform::BinaryReader in = platform::BinaryReader::FromFile(QString::fromLocal8Bit(argv[1]));
    drawing.ReadFileRecord(in);
    const int copies = argc == 3 ? std::atoi(argv[2]) : 1;
    if (copies > 1 && drawing.GetCount() > 0) {
        const CEntity& first = *drawing.Entities().front();
        for (int i = 1; i < copies; ++i)
            drawing.AddEntity(first.Clone());
    }
    QTemporaryDir dir;
    QElapsedTimer timer;
    timer.start();
    long long total = 0;
    for (const char* name : {"/export.emf", "/export.wmf"}) {
        const QString file = dir.path() + QLatin1String(name);
        if (drawing.ExportPicture(file) != TExportResult::Written)
            std::printf("%s: not written\n", name + 1);
        const long long bytes = QFileInfo(file).size();
        total += bytes;
        std::printf("%s: %lld bytes\n", name + 1, bytes);
    }
    std::printf("export: %lld bytes in %lld ms\n", total, static_cast<long long>(timer.elapsed()));
    return 0;
}
