// A mark on a file that every process can see while a window shows it: an
// advisory shared lock (flock), gone with its holder or its process. Two
// editors of one user share the data folder, and the autosave ring of one
// must not remove a file the other shows.
#pragma once

#include <QString>

namespace platform {

class TFileHold {
public:
    // Holds `path` when it can be opened for reading; a missing file or a
    // file system without locks holds nothing.
    explicit TFileHold(const QString& path);
    ~TFileHold();
    TFileHold(const TFileHold&) = delete;
    TFileHold& operator=(const TFileHold&) = delete;

    bool Holding() const { return handle_ >= 0; }

private:
    int handle_ = -1;
};

// Whether a TFileHold of this process or another holds the file. False for
// a missing file and where locks are not supported.
bool IsFileHeld(const QString& path);

}  // namespace platform
