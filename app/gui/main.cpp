// kvMathEvaluatorDemo: the desktop application.
//
//   kvMathEvaluatorDemo [MODEL]                  opens MODEL (a .mat file), else Default.mat in the current folder
//   kvMathEvaluatorDemo --screenshot FILE [MODEL]  writes a picture of the window, once the model is plotted, and quits
#include "app/gui/FormDialogs.h"
#include "app/gui/MainWindow.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QFile>

#include <initializer_list>
#include <iostream>
#include <string_view>

namespace kv {

#ifndef KV_APP_ID
#error "KV_APP_ID must be defined by the build"
#endif
#ifndef KV_VERSION
#error "KV_VERSION must be defined by the build"
#endif

namespace {

// Whether an argument is one of the options, alone or as option=value.
bool AsksFor(int argc, char** argv, std::initializer_list<std::string_view> options)
{
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        for (std::string_view option : options) {
            if (argument == option || (argument.starts_with(option) && argument[option.size()] == '='))
                return true;
        }
    }
    return false;
}

// The names also place the settings: ~/.config/kvMath/kvMathEvaluatorDemo.conf.
void Describe()
{
    QCoreApplication::setOrganizationName(QStringLiteral("kvMath"));
    QCoreApplication::setApplicationName(QStringLiteral("kvMathEvaluatorDemo"));
    QCoreApplication::setApplicationVersion(QStringLiteral(KV_VERSION));
}

// The command line: the model, the screenshot, help and version.
struct TCommandLine {
    QCommandLineParser Parser;
    QCommandLineOption ScreenshotOption{
        QStringLiteral("screenshot"),
        QStringLiteral("Write a picture of the window, once the model is plotted, to <file> and quit."),
        QStringLiteral("file")};

    TCommandLine()
    {
        Parser.setApplicationDescription(
            QStringLiteral("Write a model of equations over complex numbers and plot its curve."));
        Parser.addHelpOption();
        Parser.addVersionOption();
        Parser.addOption(ScreenshotOption);
        Parser.addPositionalArgument(QStringLiteral("model"),
                                     QStringLiteral("The model file to open instead of Default.mat in the current folder."),
                                     QStringLiteral("[model]"));
    }
};

// Nobody is there to answer: what would be shown goes to standard error, and
// no file is ever chosen.
class TUnattendedDialogs final : public TFormDialogs {
public:
    explicit TUnattendedDialogs(bool& reported) : FReported(reported) {}
    std::string OpenModelFileName(const std::string&) override { return {}; }
    std::string SaveModelFileName(const std::string&) override { return {}; }
    std::string ExportPlotFileName(const std::string&) override { return {}; }
    bool ConfirmOverwrite(const std::string&) override { return false; }
    TAnswer AskSaveChanges() override { return TAnswer::Cancel; }
    std::optional<TPictureSize> AskPictureSize(TPictureSize) override { return std::nullopt; }
    int32_t AskLineNumber(int32_t, int32_t) override { return 0; }
    void ShowMessage(const std::string& text) override { Report(text); }
    bool AskPrinter(QPrinter&) override { return false; }
    void ShowPrintPreview(QPrinter&, const std::function<void(QPrinter&)>&) override {}

protected:
    void ShowErrorBox(const std::string& text, const std::string& place) override
    {
        Report(place.empty() ? text : text + " (" + place + ")");
    }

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
    while (form.PlotRunning())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    QCoreApplication::processEvents();
    if (!form.grab().save(path, "PNG")) {
        std::cerr << "cannot write " << path.toStdString() << '\n';
        return 2;
    }
    return reported ? 1 : 0;
}

} // namespace

} // namespace kv

int main(int argc, char** argv)
{
    kv::TCommandLine line;
    // Help and version are text: they need no display, so no window system is started.
    if (kv::AsksFor(argc, argv, {"--help", "--help-all", "-h", "-?", "--version", "-v"})) {
        QCoreApplication text(argc, argv);
        kv::Describe();
        line.Parser.process(text); // prints and exits
    }
    // A screenshot needs no display: it is rendered offscreen unless a platform was chosen.
    if (kv::AsksFor(argc, argv, {"--screenshot"}) && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    kv::Describe();
    QGuiApplication::setDesktopFileName(QStringLiteral(KV_APP_ID));
    QCommandLineParser& parser = line.Parser;
    const QCommandLineOption& screenshot = line.ScreenshotOption;
    parser.process(app);
    const QStringList models = parser.positionalArguments();
    if (models.size() > 1) {
        std::cerr << "kvMathEvaluatorDemo opens one model at a time\n";
        return 2;
    }

    if (parser.isSet(screenshot))
        return kv::Screenshot(models, parser.value(screenshot));
    kv::TForm1 form;
    kv::SetStartupModel(form, models);
    form.show();
    return app.exec();
}
