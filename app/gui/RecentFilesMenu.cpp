/*
 * Fills a menu from a list of paths and mirrors that list in QSettings, converting between the
 * file system's 8-bit names and QString on the way in and out.
 */
#include "app/gui/RecentFilesMenu.h"

#include <QFile>
#include <QSettings>

namespace kv {

namespace {

const QString RecentFilesKey = QStringLiteral("RecentFiles");

} // namespace

TRecentFilesMenu::TRecentFilesMenu(QWidget* parent, TOpen open)
    : QMenu(QStringLiteral("&Recent files"), parent), FOpen(std::move(open))
{
    setObjectName(QStringLiteral("Recentfiles1"));
}

TRecentFiles TRecentFilesMenu::Stored()
{
    std::vector<std::string> paths;
    for (const QString& path : QSettings().value(RecentFilesKey).toStringList())
        paths.push_back(QFile::encodeName(path).toStdString());
    return TRecentFiles(paths);
}

void TRecentFilesMenu::Show(const TRecentFiles& files)
{
    const std::vector<std::string>& paths = files.Paths();
    QStringList stored;
    clear();
    for (std::size_t i = 0; i < paths.size(); ++i) {
        const QString path = QFile::decodeName(paths[i].c_str());
        stored << path;
        QString text = path;
        // Menus take a single ampersand as a shortcut mark, so "R&D" must be passed as "R&&D" to
        // show unchanged.
        text.replace(QLatin1Char('&'), QStringLiteral("&&"));
        QAction* item = addAction(QStringLiteral("&%1 %2").arg(i + 1).arg(text));
        // The path is captured by value, since the item outlives the list passed in.
        connect(item, &QAction::triggered, this, [this, path = paths[i]] { FOpen(path); });
    }
    setEnabled(!paths.empty());
    QSettings settings;
    // Written only when different, so showing an unchanged list leaves the settings untouched.
    if (settings.value(RecentFilesKey).toStringList() != stored)
        settings.setValue(RecentFilesKey, stored);
}

} // namespace kv
