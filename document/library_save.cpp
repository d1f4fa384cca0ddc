/*
 * Turns a drawing's selection into a block of clones and hands it to the installed runner, whose
 * answer becomes the result. The index file and the selection are checked, each with its own
 * warning, before the block is made.
 */
#include "document/library_save.h"

#include <QDir>
#include <QFileInfo>

#include "document/drawing.h"
#include "entity/group.h"
#include "platform/user_messages.h"

namespace {

TLibrarySaveRunner& Runner()
{
    static TLibrarySaveRunner runner;
    return runner;
}

}  // namespace

TLibrarySaveRunner SetLibrarySaveRunner(TLibrarySaveRunner runner)
{
    TLibrarySaveRunner previous = std::move(Runner());
    Runner() = std::move(runner);
    return previous;
}

bool Tpmtgra::SaveSelectionToLibrary(const QString& databasePath, int categoryIndex) const
{
    if (!QFileInfo(databasePath).isFile()) {
        platform::ShowWarning(QStringLiteral("没有找到图库文件！") + QDir::toNativeSeparators(databasePath));
        return false;
    }
    if (selection_.empty()) {
        WarnNothingSelected();
        return false;
    }
    // Clones: the drawing keeps its entities whatever the library does.
    std::unique_ptr<CZuhe> block = MakeGroup(selection_);
    // Without a runner the save ends quietly with false; calling an empty std::function would
    // throw.
    if (!block || !Runner())
        return false;
    return Runner()(databasePath, categoryIndex, *block);
}
