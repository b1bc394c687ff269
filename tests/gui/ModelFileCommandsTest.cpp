// The main window's file commands on their own: a document over a line list,
// dialogs answered by the test, and the window's part of a save recorded.
#include "MainWindowFixture.h"

#include "app/gui/ModelFileCommands.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>

// Drives the file commands without a window. init builds a fresh document, dialogs and commands. A
// test queues its dialog answers, changes the text through Edit or the line list, runs a command,
// then compares the document, the files on disk and two records: Asked for the questions put,
// Steps for the save callbacks run. Answers must be queued before the command that asks. The
// declaration below lets TAnswer travel as a column of test data.
Q_DECLARE_METATYPE(kv::TFormDialogs::TAnswer)

namespace kv {

using TAnswer = TFormDialogs::TAnswer;

namespace {

const std::vector<std::string> DiagonalModel = {"X: C", "Y: C", "Red: 255"};

} // namespace

class ModelFileCommandsTest : public QObject {
    Q_OBJECT

private:
    // A pointer, so that init can put a new directory in place of the last one, whose files go
    // with it.
    std::unique_ptr<QTemporaryDir> Folder;
    TStringList Lines;
    TMathModel Document;
    TScriptedDialogs Dialogs;
    std::vector<std::string> Steps;       // the window's part, as the commands asked for it
    std::string FieldError;               // raised by the fields when set
    // The answer of the text step; while it is empty a save goes ahead.
    std::optional<TUnencodableCharacter> Unencodable;
    // Declared last and so destroyed first, before the members its callbacks reach through this.
    std::unique_ptr<TModelFileCommands> Commands;

    std::string Path(const char* name) const { return QDir(Folder->path()).filePath(name).toStdString(); }

    QStringList Text() const
    {
        QStringList text;
        for (int i = 0; i < Lines.Count(); ++i)
            text << QString::fromStdString(Lines.Strings(i));
        return text;
    }

    // Reports the change along with making it, so the next command that would discard the text
    // finds unsaved work to ask about.
    void Edit(const std::string& line)
    {
        Lines.Add(line);
        Commands->MarkModified();
    }

private slots:
    // Qt Test runs this before each test function and again for each data row, so no row sees the
    // answers, names or files of another.
    void init()
    {
        Folder = std::make_unique<QTemporaryDir>();
        QVERIFY(Folder->isValid());
        Lines.Clear();
        Document.Model = &Lines;
        Document.SetDesignDefaults();
        // An empty name stands for a document never saved, for which Save has to ask.
        Document.SetFileName({});
        Dialogs = {};
        Steps.clear();
        FieldError.clear();
        Unencodable.reset();
        Commands = std::make_unique<TModelFileCommands>(
            Document, Dialogs,
            TModelFileCommands::TSaveSteps{[this] {
                                               // Noted before the throw below, so Steps shows that
                                               // the fields were asked for even when they fail.
                                               Steps.push_back("fields");
                                               if (!FieldError.empty())
                                                   throw std::runtime_error(FieldError);
                                           },
                                           [this] {
                                               Steps.push_back("text");
                                               return Unencodable;
                                           }});
    }

    // ConfirmDiscard agrees without a question while nothing is modified, hence the empty Asked.
    void startsCleanAndEveryChangeCounts()
    {
        QVERIFY(!Commands->Modified());
        QVERIFY(Commands->ConfirmDiscard());
        QCOMPARE(Dialogs.Asked, std::vector<std::string>());
        Commands->MarkModified();
        QVERIFY(Commands->Modified());
    }

    void discardingUnsavedWorkFollowsTheAnswer_data()
    {
        QTest::addColumn<TAnswer>("answer");
        QTest::addColumn<QString>("savePath"); // what the save dialog answers, if asked
        QTest::addColumn<bool>("discarded");
        QTest::addColumn<bool>("saved");
        QTest::newRow("yes, saved") << TAnswer::Yes << "kept.mat" << true << true;
        // Yes followed by a cancelled save dialog counts as a refusal: the text stays and is still
        // modified.
        QTest::newRow("yes, save dialog cancelled") << TAnswer::Yes << "" << false << false;
        QTest::newRow("no") << TAnswer::No << "" << true << false;
        QTest::newRow("cancel") << TAnswer::Cancel << "" << false << false;
    }

    void discardingUnsavedWorkFollowsTheAnswer()
    {
        QFETCH(TAnswer, answer);
        QFETCH(QString, savePath);
        QFETCH(bool, discarded);
        QFETCH(bool, saved);
        Edit("Y: 1");
        Dialogs.SaveChanges = {answer};
        // An empty savePath queues nothing, and the save dialog then counts as cancelled.
        if (!savePath.isEmpty())
            Dialogs.SavePaths = {Path(savePath.toLatin1().constData())};
        Commands->New();
        // Only the first question is compared, as the Yes rows go on to ask for a path.
        QCOMPARE(Dialogs.Asked.front(), std::string("save changes"));
        QCOMPARE(Text(), discarded ? QStringList() : QStringList{"Y: 1"});
        QCOMPARE(Commands->Modified(), !discarded);
        QCOMPARE(std::filesystem::exists(Path("kept.mat")), saved);
        QCOMPARE(Document.FileName(), std::string()); // New forgets the name, a refusal keeps none
    }

    // Opening leaves the document unmodified, so New asks nothing. It clears the text and the
    // name, while the axis end of 3 read from the file outlives it.
    void newForgetsTheTextAndTheNameButKeepsTheNumbers()
    {
        TModelFile file(DiagonalModel);
        file.Document.XAxisEnd = 3;
        file.Write(Path("model.mat"));
        QVERIFY(Commands->OpenStartupModel(Path("model.mat"), false));
        Commands->New();
        QCOMPARE(Dialogs.Asked, std::vector<std::string>());
        QCOMPARE(Text(), QStringList());
        QCOMPARE(Document.FileName(), std::string());
        QCOMPARE(Document.XAxisEnd, 3.0L);
        QVERIFY(!Commands->Modified());
    }

    void saveWithoutANameAsksThenStoresTheFieldsAndWrites()
    {
        Edit("Y: 2");
        Dialogs.SavePaths = {Path("first.mat")};
        QVERIFY(Commands->Save());
        QCOMPARE(Dialogs.Asked, std::vector<std::string>{"save"});
        QCOMPARE(Steps, (std::vector<std::string>{"text", "text", "fields"})); // checked before asking, and at the write
        QCOMPARE(Document.FileName(), Path("first.mat"));
        QVERIFY(!Commands->Modified());
        // The same text at design settings, written directly, must give the same bytes. This holds
        // because init has set the document to its design defaults.
        TModelFile expected({"Y: 2"});
        expected.Write(Path("expected.mat"));
        QCOMPARE(ReadBytes(Path("first.mat")), ReadBytes(Path("expected.mat")));

        // With a name, no question, although the file exists.
        Dialogs.Asked.clear();
        Edit("Y: 3");
        QVERIFY(Commands->Save());
        QCOMPARE(Dialogs.Asked, std::vector<std::string>());
        // The second save added "Y: 3", so a difference from the expected file proves that it was
        // written.
        QVERIFY(ReadBytes(Path("first.mat")) != ReadBytes(Path("expected.mat")));
    }

    void saveAsAsksOnlyBeforeOverwritingAnotherFile_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<QList<bool>>("overwrite");
        QTest::addColumn<bool>("written");
        QTest::addColumn<QStringList>("asked");
        // own.mat exists on disk, yet no overwrite question is due, because it is the document's
        // current name.
        QTest::newRow("its own name") << "own.mat" << QList<bool>{} << true << QStringList{"save"};
        QTest::newRow("a new name") << "new.mat" << QList<bool>{} << true << QStringList{"save"};
        QTest::newRow("another file, no") << "other.mat" << QList<bool>{false} << false
                                          << QStringList{"save", "overwrite other.mat"};
        QTest::newRow("another file, yes") << "other.mat" << QList<bool>{true} << true
                                           << QStringList{"save", "overwrite other.mat"};
    }

    void saveAsAsksOnlyBeforeOverwritingAnotherFile()
    {
        QFETCH(QString, target);
        QFETCH(QList<bool>, overwrite);
        QFETCH(bool, written);
        QFETCH(QStringList, asked);
        QDir::setCurrent(Folder->path()); // relative names, as the dialogs' texts show them
        // Each stream is a temporary that closes at the end of its statement, so the contents are
        // on disk before SaveAs looks.
        std::ofstream("own.mat") << "own";
        std::ofstream("other.mat") << "keep me";
        Document.SetFileName("own.mat");
        // Added without MarkModified; SaveAs is expected to write all the same.
        Lines.Add("Y: 4");
        Dialogs.SavePaths = {target.toStdString()};
        Dialogs.Overwrite.assign(overwrite.begin(), overwrite.end());
        QCOMPARE(Commands->SaveAs(), written);

        QStringList questions;
        for (const std::string& question : Dialogs.Asked)
            questions << QString::fromStdString(question);
        QCOMPARE(questions, asked);
        QCOMPARE(QString::fromStdString(Document.FileName()), written ? target : QStringLiteral("own.mat"));
        // The target still holds its placeholder text exactly when nothing was written. For
        // "another file, no" it reads "keep me", so the left side is true and written is false.
        QCOMPARE(ReadBytes(target.toStdString()) == "keep me" || ReadBytes(target.toStdString()) == "own", !written);
        // Counts the fields step alone, since the text check may run before the question is put.
        QCOMPARE(std::count(Steps.begin(), Steps.end(), "fields"), written ? 1 : 0); // declined: the fields untouched
    }

    // The fields step throws in the middle of the save, after the dialog has given a path. The
    // error reaches the caller, no file appears, the path is not taken as the name and the work
    // still counts as unsaved.
    void aFieldThatDoesNotConvertWritesNothing()
    {
        Edit("Y: 5");
        FieldError = "'abc' is not a valid floating point value";
        Dialogs.SavePaths = {Path("never.mat")};
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, Commands->Save());
        QVERIFY(!std::filesystem::exists(Path("never.mat")));
        QCOMPARE(Document.FileName(), std::string());
        QVERIFY(Commands->Modified());
    }

    void aCharacterTheFileCannotHoldIsRefusedBeforeTheDialog()
    {
        Edit("Y: 2*a");
        // Positions count from 1: in "Y: 2*a" the a is the sixth character. The character reported
        // comes from this value, not from the line.
        Unencodable = TUnencodableCharacter{1, 6, U'\u03b1'};
        Dialogs.SavePaths = {Path("greek.mat")};
        try {
            Commands->Save();
            // QFAIL returns from the test, so a save that goes through cannot pass for the
            // expected error.
            QFAIL("saved");
        } catch (const std::exception& e) {
            QCOMPARE(QString::fromUtf8(e.what()),
                     QString::fromUtf8("Line 1, column 6: the character \"\u03b1\" (U+03B1) cannot be saved in a model file"));
        }
        // The queued path was never asked for, which shows that the text check comes before the
        // dialog.
        QCOMPARE(Dialogs.Asked, std::vector<std::string>());
        QVERIFY(!std::filesystem::exists(Path("greek.mat")));
    }

    void openReadsOnlyAFileThatIsThere()
    {
        TModelFile file(DiagonalModel);
        file.Document.CounterEnd = 49;
        file.Write(Path("model.mat"));
        std::filesystem::create_directory(Path("folder.mat"));

        // An empty path is how the dialog reports a cancel.
        Dialogs.OpenPaths = {""};
        QVERIFY(!Commands->Open()); // cancelled
        Dialogs.OpenPaths = {Path("missing.mat")};
        QVERIFY(!Commands->Open());
        Dialogs.OpenPaths = {Path("folder.mat")};
        QVERIFY(!Commands->Open()); // directories do not count
        QCOMPARE(Document.FileName(), std::string());

        Edit("Y: 6");
        Dialogs.SaveChanges = {TAnswer::No};
        Dialogs.OpenPaths = {Path("model.mat")};
        QVERIFY(Commands->Open());
        // The last question, because "save changes" comes before it for the edited text.
        QCOMPARE(Dialogs.Asked.back(), std::string("open"));
        QCOMPARE(Text(), (QStringList{"X: C", "Y: C", "Red: 255"}));
        QCOMPARE(Document.CounterEnd, 49.0L);
        QCOMPARE(Document.FileName(), Path("model.mat"));
        QVERIFY(!Commands->Modified());
    }

    // A read that fails still leaves the document named after the broken file, and the earlier
    // edit no longer counts as unsaved.
    void aFailedReadKeepsTheNameAndLeavesNothingToSave()
    {
        std::ofstream(Path("broken.mat")) << "not a model";
        Edit("Y: 7");
        try {
            Commands->OpenStartupModel(Path("broken.mat"), false);
            QFAIL("read");
        } catch (const std::exception& e) {
            QCOMPARE(QString::fromStdString(e.what()), QStringLiteral("Invalid stream format"));
        }
        QCOMPARE(Document.FileName(), Path("broken.mat"));
        QVERIFY(!Commands->Modified());
    }

    // The flag says whether the file has to exist. With false a missing file gives false and also
    // clears the name held before; with true it raises an error and the missing file's name stays
    // in the document.
    void aStartupModelMustBeThereOnlyWhenNamed()
    {
        Document.SetFileName(Path("before.mat"));
        QVERIFY(!Commands->OpenStartupModel(Path("missing.mat"), false)); // looked for: nothing happens
        QCOMPARE(Document.FileName(), std::string());
        try {
            Commands->OpenStartupModel(Path("missing.mat"), true);
            QFAIL("read");
        } catch (const std::exception& e) {
            QCOMPARE(std::string(e.what()), "Cannot open file " + Path("missing.mat"));
        }
        QCOMPARE(Document.FileName(), Path("missing.mat"));
    }
};

} // namespace kv

// Starts only a core application, so the test needs no display; nothing here creates a widget.
QTEST_GUILESS_MAIN(kv::ModelFileCommandsTest)
#include "ModelFileCommandsTest.moc"
