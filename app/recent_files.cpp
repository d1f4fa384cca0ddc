#include "app/recent_files.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QMenu>

#include "support/ini_file.h"

namespace {

const QString kSection = QStringLiteral("menuname");

}  // namespace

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
    if (!QFileInfo::exists(iniPath))
        return;
    Clear();
    support::IniFile ini;
    ini.Load(iniPath);
    for (int i = 0; i < maxCount_; ++i) {
        const QString value = ini.ReadString(kSection, QString::number(i));
        if (value == QLatin1String("-1"))
            break;
        if (!value.isEmpty() && QFileInfo(value).isFile() && !(skip && skip(value)))
            paths_.push_back(value);
    }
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
    std::erase_if(paths_, [&](const QString& p) { return p == recorded || p.isEmpty(); });
    paths_.push_front(recorded);
    while (static_cast<int>(paths_.size()) > maxCount_)
        paths_.pop_back();

    support::IniFile ini;
    ini.Load(iniPath);
    int i = 0;
    for (const QString& p : paths_)
        ini.WriteString(kSection, QString::number(i++), p);
    ini.WriteString(kSection, QString::number(i), QStringLiteral("-1"));
    return ini.Save(iniPath);
}
