// The editor's text side: the Windows-1252 mapping, the columns the user sees,
// and the line list the document reads and writes.
#include "kvMath/editor/EditorLines.h"
#include "kvMath/editor/Windows1252.h"
#include "kvMath/kvMath.h"

#include <QTest>
#include <QTextDocument>

namespace kv {

namespace {

std::string AllBytes()
{
    std::string bytes;
    for (int b = 0; b < 256; ++b)
        bytes += static_cast<char>(b);
    return bytes;
}

const QString Emoji = QString::fromUtf8("\xF0\x9F\x98\x80"); // U+1F600, two UTF-16 units

} // namespace

class TextTest : public QObject {
    Q_OBJECT
private slots:
    void everyByteComesBack()
    {
        const std::string bytes = AllBytes();
        const QString text = FromWindows1252(bytes);
        QCOMPARE(text.size(), 256);
        QCOMPARE(ToWindows1252(text), bytes);
    }

    void codePageCharacters_data()
    {
        QTest::addColumn<int>("byte");
        QTest::addColumn<int>("character");
        QTest::newRow("ASCII") << 0x41 << 0x41;
        QTest::newRow("euro") << 0x80 << 0x20AC;
        QTest::newRow("undefined 0x81") << 0x81 << 0x81;
        QTest::newRow("undefined 0x9D") << 0x9D << 0x9D;
        QTest::newRow("Y diaeresis") << 0x9F << 0x178;
        QTest::newRow("no-break space") << 0xA0 << 0xA0;
        QTest::newRow("y diaeresis") << 0xFF << 0xFF;
    }
    void codePageCharacters()
    {
        QFETCH(int, byte);
        QFETCH(int, character);
        const std::string one(1, static_cast<char>(byte));
        QCOMPARE(FromWindows1252(one), QString(QChar(character)));
        QCOMPARE(ToWindows1252(QString(QChar(character))), one);
    }

    // A character without a byte becomes the one substitute byte, in its own
    // column: a surrogate pair is one character, so one byte.
    void unencodableCharactersKeepTheirColumn_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("column");
        QTest::addColumn<uint>("character");
        QTest::newRow("Greek") << QString::fromUtf8("a: \xCE\xB1+1") << QByteArray("a: \x1A+1") << 4 << 0x3B1u;
        QTest::newRow("outside the BMP") << ("a: 1+" + Emoji + "x") << QByteArray("a: 1+\x1Ax") << 6 << 0x1F600u;
        QTest::newRow("C1 control the code page has no place for")
            << QString("a: ") + QChar(0x80) << QByteArray("a: \x1A") << 4 << 0x80u;
        QTest::newRow("lone surrogate") << QString("ab") + QChar(0xD800) + "c" << QByteArray("ab\x1A" "c") << 3 << 0xD800u;
        QTest::newRow("none") << QString::fromUtf8("a: \xC3\xA9\xE2\x82\xAC") << QByteArray("a: \xE9\x80") << 0 << 0u;
    }
    void unencodableCharactersKeepTheirColumn()
    {
        QFETCH(QString, text);
        QFETCH(QByteArray, bytes);
        QFETCH(int, column);
        QFETCH(uint, character);
        QCOMPARE(QByteArray::fromStdString(ToWindows1252(text)), bytes);
        const auto found = FirstUnencodable(text);
        QCOMPARE(found.has_value(), column > 0);
        if (found) {
            QCOMPARE(found->Column, column);
            QCOMPARE(static_cast<uint>(found->Character), character);
        }
    }

    void columnsCountCharactersAsSeen()
    {
        const QString line = "a" + Emoji + "b" + Emoji;
        const int indexes[] = {0, 1, 3, 4, 6};
        for (int column = 0; column < 5; ++column) {
            QCOMPARE(IndexOfColumn(line, column), indexes[column]);
            QCOMPARE(ColumnOfIndex(line, indexes[column]), column);
        }
        QCOMPARE(IndexOfColumn(line, 99), line.size());
    }

    // The compiler must stop at the substitute byte wherever it stands outside
    // a comment, so that the user sees the error where the character is.
    void substituteByteFailsWhereItStands_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::newRow("numbers, call, operators") << QByteArray("a: 1.5e-3j*Sin(C) - -2+(3)");
        QTest::newRow("head, word operator, comment") << QByteArray("f(x; y) : x and {c} y");
        QTest::newRow("arguments") << QByteArray("  g: If(1;.5;x.y<>2)");
    }
    void substituteByteFailsWhereItStands()
    {
        QFETCH(QByteArray, line);
        TkvMathEvaluator evaluator;
        long double c = 0;
        evaluator.Variables().Add("C", &c, nullptr);
        evaluator.Variables().Add("x.y", &c, nullptr);
        const std::string text = line.toStdString();
        QVERIFY(evaluator.Equations().Add(text)->Build());
        const std::size_t open = text.find('{'), close = text.find('}');
        for (std::size_t i = 0; i <= text.size(); ++i) {
            if (open != std::string::npos && i > open && i <= close)
                continue;
            std::string broken = text;
            broken.insert(i, 1, UnencodableByte);
            TEquation* equation = evaluator.Equations().Add(broken);
            QVERIFY2(!equation->Build(), broken.c_str());
            QCOMPARE(equation->Position(), static_cast<int32_t>(i + 1));
        }
    }

    // The document's line count: a final empty line does not count, empty
    // lines before it do.
    void lineCount_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("count");
        QTest::newRow("empty") << "" << 0;
        QTest::newRow("one line, no break") << "a: 1" << 1;
        QTest::newRow("one line and its break") << "a: 1\n" << 1;
        QTest::newRow("blank line in the middle") << "a: 1\n\nb: 2" << 3;
        QTest::newRow("blank line at the end") << "a: 1\n\n" << 2;
    }
    void lineCount()
    {
        QFETCH(QString, text);
        QFETCH(int, count);
        QTextDocument document(text);
        TEditorLines lines(document);
        QCOMPARE(lines.Count(), count);
        for (int i = 0; i < count; ++i)
            QCOMPARE(QString::fromStdString(lines.Strings(i)), text.split('\n')[i]);
        QVERIFY_THROWS_EXCEPTION(std::out_of_range, lines.Strings(count));
    }

    // The document loads through Clear and Add and saves through Strings:
    // every line comes back as it went in, empty ones too, and loading is not
    // an undoable edit.
    void linesLoadAndSaveUnchanged()
    {
        QTextDocument document("typed by the user");
        TEditorLines lines(document);
        std::string bytes = AllBytes();
        std::erase_if(bytes, [](char c) { return c == '\n' || c == '\r'; });
        const std::vector<std::string> model = {"{every other byte}", bytes, "", "Y: Sin(C)", ""};

        lines.Clear();
        for (const std::string& line : model)
            lines.Add(line);

        QCOMPARE(lines.Count(), static_cast<int>(model.size()));
        for (std::size_t i = 0; i < model.size(); ++i)
            QCOMPARE(lines.Strings(static_cast<int>(i)), model[i]);
        QVERIFY(!document.isUndoAvailable());
    }

    void addAfterTextWithoutFinalBreak()
    {
        QTextDocument document("a: 1");
        TEditorLines lines(document);
        lines.Add("b: 2");
        QCOMPARE(lines.Count(), 2);
        QCOMPARE(lines.Strings(0), "a: 1");
        QCOMPARE(lines.Strings(1), "b: 2");
    }

    // A line break inside an added line starts a new line, as in any editor.
    void lineBreakInsideAnAddedLine()
    {
        QTextDocument document;
        TEditorLines lines(document);
        lines.Add("a: 1\rb: 2");
        QCOMPARE(lines.Count(), 2);
        QCOMPARE(lines.Strings(1), "b: 2");
    }
};

} // namespace kv

QTEST_MAIN(kv::TextTest)
#include "TextTest.moc"
