#include "app/recent_files.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QMenu>

#include <algorithm>

#include "support/ini_file.h"

namespace {

const QString kSection = QStringLiteral("menuname");

}  // namespace

QStringList TAddFilemenu::ListedPaths(const support::IniFile& ini) const
{
    QStringList listed;
    for (int i = 0; i < maxCount_; ++i) {
        const QString value = ini.ReadString(kSection, QString::number(i));
        if (value == QLatin1String("-1"))
            break;
        if (!value.isEmpty() && QFileInfo(value).isFile() && !(skip_ && skip_(value)))
            listed << value;
    }
    return listed;
}

QString TAddFilemenu::RecordedPath(const QString& path)
{
    if (path.isEmpty())
        return QString();
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

void TAddFilemenu::LoadRecentFiles(const QString& iniPath, QMenu* menu, QAction* before,
                                   const std::function<void(const QString&)>& open,
                                   const std::function<bool(const QString&)>& skip)
{
    // Kept even without a list yet: another editor may write one later.
    skip_ = skip;
    if (!QFileInfo::exists(iniPath))
        return;
    Clear();
    support::IniFile ini;
    ini.Load(iniPath);
    for (const QString& value : ListedPaths(ini))
        paths_.push_back(value);
    if (paths_.empty() || !menu)
        return;
    for (const QString& path : paths_) {
        auto* item = new QAction(path, menu);
        item->setObjectName(QStringLiteral("recentfile"));
        QObject::connect(item, &QAction::triggered, menu, [open, path] {
            if (open)
                open(path);
        });
        menu->insertAction(before, item);
    }
    menu->insertSeparator(before);
}

bool TAddFilemenu::AddRecentFile(const QString& iniPath, const QString& path)
{
    const QString recorded = RecordedPath(path);
    if (recorded.isEmpty())
        return false;
    // Another editor on this data folder may have written the list since
    // this one read it: the entries on disk now are kept after the new one,
    // and an entry it dropped stays dropped. Files that are gone are pruned
    // as the list is read at start.
    support::IniFile ini;
    ini.Load(iniPath);
    paths_.clear();
    paths_.push_back(recorded);
    for (const QString& listed : ListedPaths(ini)) {
        if (static_cast<int>(paths_.size()) >= maxCount_)
            break;
        const QString p = RecordedPath(listed);
        if (std::find(paths_.begin(), paths_.end(), p) == paths_.end())
            paths_.push_back(p);
    }

    int i = 0;
    for (const QString& p : paths_)
        ini.WriteString(kSection, QString::number(i++), p);
    ini.WriteString(kSection, QString::number(i), QStringLiteral("-1"));
    return ini.Save(iniPath);
}
