// A private data folder for one test: the program's settings, branding and
// sample files are looked up there while it lives.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include "platform/data_folder.h"

namespace apptest {

class ScopedDataFolder {
public:
    ScopedDataFolder() : previous_(qgetenv(platform::kDataFolderVariable))
    {
        qputenv(platform::kDataFolderVariable, dir_.path().toUtf8());
        platform::ForgetDataFolder();
    }
    ~ScopedDataFolder()
    {
        if (previous_.isEmpty())
            qunsetenv(platform::kDataFolderVariable);
        else
            qputenv(platform::kDataFolderVariable, previous_);
        platform::ForgetDataFolder();
    }
    QString Path(const QString& name) const { return dir_.filePath(name); }
    QString Folder() const { return dir_.path(); }

    void Write(const QString& name, const QByteArray& bytes) const
    {
        QFile file(Path(name));
        if (file.open(QIODevice::WriteOnly))
            file.write(bytes);
    }
    QByteArray Read(const QString& name) const
    {
        QFile file(Path(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

private:
    QTemporaryDir dir_;
    QByteArray previous_;
};

}  // namespace apptest
