// The recent-file list of the 文件 menu, kept in the settings file's section
// "menuname": keys "0", "1", ... newest first, then "-1" after the last.
//
// A path is recorded only after its drawing opened or was saved, once (an
// older entry of the same file is removed, not left as an empty slot), and
// at most seven are kept. The menu is built once at start. Editors sharing
// the data folder each record into the list as it is on disk at that moment.
#pragma once

#include <QString>
#include <QStringList>
#include <deque>
#include <functional>

class QAction;
class QMenu;

namespace support {
class IniFile;
}

class TAddFilemenu {
public:
    TAddFilemenu() = default;
    ~TAddFilemenu() { Clear(); }

    void Clear() { paths_.clear(); }

    // Reads the list (entries that are empty, name no existing file or are
    // ones `skip` refuses are passed over; they still use one of the seven
    // keys read) and inserts one item per path before `before`, then a
    // separator. Nothing without the file.
    void LoadRecentFiles(const QString& iniPath, QMenu* menu, QAction* before,
                         const std::function<void(const QString&)>& open,
                         const std::function<bool(const QString&)>& skip = {});

    // Puts `path` at the head of the list as the file holds it now (entries
    // that are gone or refused by the load's `skip` pruned) and rewrites the
    // section; false when empty or when the settings file could not be
    // written (the list in memory holds the path either way).
    bool AddRecentFile(const QString& iniPath, const QString& path);

    const std::deque<QString>& Paths() const { return paths_; }
    int MaxCount() const { return maxCount_; }

    // The form a path is recorded and compared in: absolute and clean.
    static QString RecordedPath(const QString& path);

private:
    // The entries of the section a load shows: the first seven keys up to
    // the end mark, less empty, vanished and skipped ones.
    QStringList ListedPaths(const support::IniFile& ini) const;

    std::deque<QString> paths_;
    std::function<bool(const QString&)> skip_;
    int maxCount_ = 7;
};
