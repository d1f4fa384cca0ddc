// Times one picture road on one file, for /usr/bin/time -v:
//
//     picture_probe bmp FILE    decode through PictureFile::FromBytes
//     picture_probe tool FILE   the picture tool's LoadPictureImage
//
// Prints the result's size and the milliseconds the road took.
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>

#include <cstdio>
#include <cstring>

#include "command/create_pic.h"
#include "platform/image_files.h"

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s bmp|tool FILE\n", argv[0]);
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
    } else {
        return 2;
    }
    std::printf("%s: %dx%d in %lld ms%s%s\n", argv[1], size.width(), size.height(),
                static_cast<long long>(timer.elapsed()), error.isEmpty() ? "" : ", ", qPrintable(error));
    return 0;
}
