// A private data folder for one test: the program's settings, branding and
// sample files are looked up there while it lives.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <QtGlobal>

#include <deque>
#include <optional>
#include <vector>

#include "app/main_window.h"
#include "platform/data_folder.h"

namespace apptest {

// Sets an environment variable for a scope; the old value (or its absence)
// comes back at the end.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const QByteArray& value)
        : name_(name), had_(qEnvironmentVariableIsSet(name)), old_(qgetenv(name))
    {
        qputenv(name, value);
    }
    ScopedEnv(const char* name, const QString& value) : ScopedEnv(name, value.toUtf8()) {}
    // Without a value the variable is unset for the scope.
    ScopedEnv(const char* name, const std::optional<QString>& value)
        : name_(name), had_(qEnvironmentVariableIsSet(name)), old_(qgetenv(name))
    {
        if (value)
            qputenv(name, value->toUtf8());
        else
            qunsetenv(name);
    }
    ~ScopedEnv()
    {
        if (had_)
            qputenv(name_, old_);
        else
            qunsetenv(name_);
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;
    void Set(const QString& value) { qputenv(name_, value.toUtf8()); }

private:
    const char* name_;
    bool had_;
    QByteArray old_;
};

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

// Answers the main window's file dialogs from `answers` in order (none
// left: cancelled), recording every request.
inline void AnswerFileDialogs(Tmainfm& main, std::vector<TFileDialogRequest>& requests, std::deque<QString>& answers)
{
    main.SetFileDialogRunner([&requests, &answers](const TFileDialogRequest& request) {
        requests.push_back(request);
        if (answers.empty())
            return QString();
        const QString answer = answers.front();
        answers.pop_front();
        return answer;
    });
}

}  // namespace apptest
