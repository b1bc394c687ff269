// kvMathEvaluatorDemo: the desktop application.
//
//   kvMathEvaluatorDemo [MODEL]                  opens MODEL (a .mat file), else Default.mat in the current folder
//   kvMathEvaluatorDemo --screenshot FILE [MODEL]  writes a picture of the window, once the model is plotted, and quits
#include "app/gui/FormDialogs.h"
#include "app/gui/MainWindow.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QFile>

#include <cstring>
#include <iostream>

#ifndef KV_APP_ID
#error "KV_APP_ID must be defined by the build"
#endif
#ifndef KV_VERSION
#error "KV_VERSION must be defined by the build"
#endif

namespace {

bool AsksForScreenshot(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--screenshot", 12) == 0)
            return true;
    }
    return false;
}

// Nobody is there to answer: what would be shown goes to standard error, and
// no file is ever chosen.
class TUnattendedDialogs final : public TFormDialogs {
public:
    explicit TUnattendedDialogs(bool& reported) : FReported(reported) {}
    std::string OpenModelFileName() override { return {}; }
    std::string SaveModelFileName() override { return {}; }
    std::string ExportPlotFileName() override { return {}; }
    bool ConfirmOverwrite(const std::string&) override { return false; }
    TAnswer AskSaveChanges() override { return TAnswer::Cancel; }
    void ShowMessage(const std::string& text) override { Report(text); }

protected:
    void ShowErrorBox(const std::string& text) override { Report(text); }

private:
    void Report(const std::string& text)
    {
        std::cerr << text << '\n';
        FReported = true;
    }

    bool& FReported;
};

void SetStartupModel(TForm1& form, const QStringList& models)
{
    if (!models.isEmpty())
        form.SetStartupModel(QFile::encodeName(models.front()).toStdString());
}

// The window as it first shows, its plot drawn; exit code 1 when an error was
// reported meanwhile (the picture is written all the same), 2 when it cannot be.
int Screenshot(const QStringList& models, const QString& path)
{
    bool reported = false;
    TForm1 form(std::make_unique<TUnattendedDialogs>(reported));
    SetStartupModel(form, models);
    form.show();
    form.WaitForPlot();
    QCoreApplication::processEvents();
    if (!form.grab().save(path, "PNG")) {
        std::cerr << "cannot write " << path.toStdString() << '\n';
        return 2;
    }
    return reported ? 1 : 0;
}

} // namespace

int main(int argc, char** argv)
{
    // A screenshot needs no display: it is rendered offscreen unless a platform was chosen.
    if (AsksForScreenshot(argc, argv) && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("kvMathEvaluatorDemo"));
    QApplication::setApplicationVersion(QStringLiteral(KV_VERSION));
    QApplication::setApplicationDisplayName(QStringLiteral("kvMath")); // the error box's title
    QGuiApplication::setDesktopFileName(QStringLiteral(KV_APP_ID));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Write a model of equations over complex numbers and plot its curve."));
    parser.addHelpOption();
    parser.addVersionOption();
    const QCommandLineOption screenshot(
        QStringLiteral("screenshot"),
        QStringLiteral("Write a picture of the window, once the model is plotted, to <file> and quit."),
        QStringLiteral("file"));
    parser.addOption(screenshot);
    parser.addPositionalArgument(QStringLiteral("model"),
                                 QStringLiteral("The model file to open instead of Default.mat in the current folder."),
                                 QStringLiteral("[model]"));
    parser.process(app);
    const QStringList models = parser.positionalArguments();
    if (models.size() > 1) {
        std::cerr << "kvMathEvaluatorDemo opens one model at a time\n";
        return 2;
    }

    if (parser.isSet(screenshot))
        return Screenshot(models, parser.value(screenshot));
    TForm1 form;
    SetStartupModel(form, models);
    form.show();
    return app.exec();
}
