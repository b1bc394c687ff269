/*
 * Builds a submenu of example models once, when it is constructed: Folder finds where they are,
 * Fill adds an action for each title, and a triggered action hands its path to FOpen. Afterwards
 * only the enabled state changes, following the action given as likeNew.
 */
#include "app/gui/ExamplesMenu.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <map>

namespace kv {

// KV_EXAMPLES_FROM_BINDIR, KV_BUILD_DIR and KV_BUILD_EXAMPLES_DIR come from
// examples/CMakeLists.txt, which installs the examples.

TExamplesMenu::TExamplesMenu(QWidget* parent, const QAction& likeNew, TOpen open)
    : QMenu(QStringLiteral("E&xamples"), parent), FOpen(std::move(open))
{
    setObjectName(QStringLiteral("Examples1"));
    Fill(Folder(QCoreApplication::applicationDirPath()));
    // Fixed here, since the actions are not filled again; an empty menu stays disabled whatever
    // likeNew does.
    const bool any = !actions().isEmpty();
    setEnabled(any && likeNew.isEnabled());
    connect(&likeNew, &QAction::enabledChanged, this, [this, any](bool enabled) { setEnabled(any && enabled); });
}

QString TExamplesMenu::Folder(const QString& applicationFolder)
{
    const QString buildTree = QDir::cleanPath(QStringLiteral(KV_BUILD_DIR));
    const QString application = QDir::cleanPath(applicationFolder);
    // The slash keeps a sibling out: with the build tree /k/build, /k/build/bin is inside it but
    // /k/build2 is not.
    const QString folder = application == buildTree || application.startsWith(buildTree + QLatin1Char('/'))
                               ? QStringLiteral(KV_BUILD_EXAMPLES_DIR)
                               : QDir(application).filePath(QStringLiteral(KV_EXAMPLES_FROM_BINDIR));
    return QDir(folder).exists() ? QDir::cleanPath(folder) : QString();
}

QString TExamplesMenu::Title(const QString& fileName)
{
    QString title = QFileInfo(fileName).completeBaseName().replace(QLatin1Char('-'), QLatin1Char(' '));
    if (!title.isEmpty())
        title[0] = title[0].toUpper();
    return title;
}

void TExamplesMenu::Fill(const QString& folder)
{
    if (folder.isEmpty())
        return;
    // The map sorts the menu by title. Of two files with one title, such as a-b.mat and "a b.mat",
    // emplace keeps the first listed.
    std::map<QString, QString> byTitle;
    for (const QString& name : QDir(folder).entryList({QStringLiteral("*.mat")}, QDir::Files))
        byTitle.emplace(Title(name), QDir(folder).filePath(name));
    for (const auto& [title, path] : byTitle) {
        QString text = title;
        // A single ampersand would be taken as a shortcut mark and not shown.
        text.replace(QLatin1Char('&'), QStringLiteral("&&"));
        connect(addAction(text), &QAction::triggered, this,
                [this, path = QFile::encodeName(path).toStdString()] { FOpen(path); });
    }
}

} // namespace kv
