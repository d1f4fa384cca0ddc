// The program's data folder: the autosave ring, the symbol and fill-pattern
// libraries, the sample drawings, help and the three files the program
// keeps beside itself.
//
// They live beside the program when its folder is writable (a build tree or
// a copied folder). An installed program's folder is not: then the user's
// data folder is used, filled on first start from the copy shipped beside
// the program. The environment variable SPE_DATA_DIR names the folder
// outright (tests, a second setup); it is filled the same way.
#pragma once

#include <QString>
#include <QStringList>

namespace platform {

inline constexpr const char* kDataFolderVariable = "SPE_DATA_DIR";

// Folder and file names the program looks for in the data folder.
QString AutosaveFolderName();        // "自动保存文件"
QStringList DataFolderNames();       // the five folders
QStringList DataFileNames();         // the three files

// Writable as the program means it: a probe file can be created (and is
// removed again). Permission bits are not consulted; they lie for root.
bool IsWritableFolder(const QString& folder);

// Copies every data folder and file of `shipped` that `target` lacks, the
// folders recursively; what the target has is never overwritten. Each file
// is written beside its place and renamed, so a failed copy (a full disk)
// leaves nothing under the file's name.
//
// A library folder (平面图库, 填充图库) is its index and its category files
// together. It is copied into a missing or empty one, and completed when
// everything it holds is the shipped copy's own file at the same place,
// byte for byte: what a start that ran out of disk left. A library holding
// anything else (a category of the user's, a starter category the user
// changed, an index that lost a row) is the user's and is never added to,
// not even its missing index: the starter's would list other categories.
// The autosave folder is made, empty. False when a copy failed (what could
// be copied stays); the files not copied are added to `failed`.
bool FillDataFolder(const QString& shipped, const QString& target, QStringList* failed = nullptr);

// The choice itself: `overridePath` when not empty (created when missing and
// filled from programFolder); else `programFolder` when writable; else
// `userFolder`, created and filled from programFolder. Paths are returned
// without a trailing separator. The files a fill could not copy are added
// to `failed`.
QString ChooseDataFolder(const QString& overridePath, const QString& programFolder, const QString& userFolder,
                         QStringList* failed = nullptr);

// The data folder of this process: SPE_DATA_DIR, the program's folder or
// the user's data folder (QStandardPaths::AppDataLocation), decided once.
QString DataFolder();
// The files the filling of this process's data folder could not copy (a
// full disk), for the warning at start; empty when every copy went.
QStringList DataFolderCopyFailures();
// A path inside the data folder.
QString DataPath(const QString& name);
// Decide again at the next DataFolder() (tests that change SPE_DATA_DIR).
void ForgetDataFolder();

// Test seam: while it lives, DataFolder() fills from `shipped` instead of
// the program's own folder.
class ScopedShippedDataFolder {
public:
    explicit ScopedShippedDataFolder(const QString& shipped);
    ~ScopedShippedDataFolder();
    ScopedShippedDataFolder(const ScopedShippedDataFolder&) = delete;
    ScopedShippedDataFolder& operator=(const ScopedShippedDataFolder&) = delete;

private:
    QString previous_;
};

}  // namespace platform
