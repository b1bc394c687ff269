// Renders the window offscreen with the counter scrubber in the middle of a
// play, for the README.
//
//   window_screenshots MODEL FOLDER   writes FOLDER/scrubber.png
#include "app/gui/CounterScrubber.h"
#include "app/gui/MainWindow.h"

#include "PlotWait.h"
#include "ScriptedDialogs.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QSlider>
#include <QTest>

#include <iostream>

namespace kv {

// The window mid-play into FOLDER/scrubber.png; 0 when written.
int WriteScrubberPicture(const std::string& model, const QDir& folder)
{
    auto dialogs = std::make_unique<TScriptedDialogs>();
    const TScriptedDialogs& said = *dialogs;
    TForm1 form(std::move(dialogs));
    form.SetStartupModel(model);
    form.show();
    WaitForPlot(form);
    form.findChild<QAction*>(QStringLiteral("Counterscrubber1"))->trigger();
    form.findChild<QComboBox*>(QStringLiteral("CounterSweep"))->setCurrentIndex(1);
    form.findChild<QPushButton*>(QStringLiteral("CounterPlay"))->click();
    // Caught about two fifths of the way, still playing.
    const QSlider& slider = *form.findChild<QSlider*>(QStringLiteral("CounterSlider"));
    if (!QTest::qWaitFor([&] { return slider.value() * 5 >= slider.maximum() * 2; }, 10000) ||
        !form.findChild<TCounterScrubber*>()->Playing() || !said.Errors.isEmpty()) {
        std::cerr << "the play did not get there\n";
        return 1;
    }
    const QString path = folder.filePath(QStringLiteral("scrubber.png"));
    if (!form.grab().save(path)) {
        std::cerr << "cannot write " << path.toStdString() << '\n';
        return 2;
    }
    return 0;
}

} // namespace kv

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc != 3) {
        std::cerr << "usage: window_screenshots MODEL FOLDER\n";
        return 2;
    }
    return kv::WriteScrubberPicture(QFile::encodeName(QString::fromLocal8Bit(argv[1])).toStdString(),
                                    QDir(QString::fromLocal8Bit(argv[2])));
}
