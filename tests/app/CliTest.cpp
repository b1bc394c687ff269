/*
 * Runs the built kvmath program as a user would, through a shell, and checks its output, its
 * messages, its exit code and the files it leaves. A test lays its input files in the fixture's
 * scratch folder, passes one command line to Kvmath, and compares the TRun that comes back with
 * literal text, with the library's own result computed in the test process, or with a second run.
 * The expected exit codes are 0 for success, 1 for a model that is broken or faults, 2 for a wrong
 * command line or an unusable file, and 124 when the time limit ran out. The kill test starts the
 * program itself, because its signals must reach kvmath and not a shell.
 */
#include "app/document/LanguageReference.h"
#include "ScratchFolder.h"
#include "app/document/BoundModel.h"
#include "app/export/Export.h"
#include "app/plot/ImageCanvas.h"
#include "app/plot/Plotter.h"
#include "kvMath/model/Rebuild.h"

#include <QImage>
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <chrono>
#include <fcntl.h>
#include <random>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace kv {

namespace fs = std::filesystem;

namespace {

// One finished run. Both streams are kept in a single string, so that one comparison of out can
// pin standard output and standard error together, and also show that one of them is empty.
struct TRun {
    // The exit status of the last command in the shell line, which is not always kvmath itself.
    int code;
    std::string out; // standard output, then standard error after "--stderr--"

    // Cuts at the first marker, so output that held the line "--stderr--" itself would end there.
    // For "q = (1,0)\n--stderr--\n" it gives "q = (1,0)\n".
    std::string Stdout() const { return out.substr(0, out.find("--stderr--\n")); }
    // The 11 is the marker's length, its newline included. The marker has to be there: without it
    // find gives npos, and npos + 11 wraps round to 10. Kvmath appends it to each run's output.
    std::string Stderr() const { return out.substr(out.find("--stderr--\n") + 11); }
};

// The export formats' names as kvmath lists them, from their table
// (tests/app/ExportTest.cpp pins its texts): "png, svg, ..." with ", ".
std::string FormatNames(const std::string& separator)
{
    // The separator goes before each name except the first, so none trails at the end. The error
    // messages join the names with ", ", the shell completion with " ".
    std::string names;
    for (const std::string& name : ExportFormatNames())
        names += (names.empty() ? "" : separator) + name;
    return names;
}

// A file that is missing or cannot be opened gives an empty string, the same as an empty file. A
// test that compares two results of this function therefore needs another check that the file is
// there.
std::string Bytes(const std::string& path)
{
    // Binary mode and istreambuf_iterator take the bytes as they are: no whitespace is skipped,
    // and NUL bytes are kept.
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Runs the real kvmath in a scratch folder of the test's own, in a UTF-8
// locale whatever the caller's.
class Cli : public ::testing::Test {
protected:
    // For paths used from the test process, which stays in its own working directory. Within a
    // command line given to Kvmath a bare name is enough, since the shell changes to the scratch
    // folder first.
    std::string In(const char* name) const { return Dir / name; }
    void Put(const char* name, const std::string& bytes) const
    {
        // The stream is a temporary, destroyed and so closed at the end of this statement: the
        // file is complete before the next command reads it. An existing file is replaced.
        std::ofstream(In(name), std::ios::binary) << bytes;
    }

    // kvmath with a shell command line after its name, run in the scratch folder.
    TRun Kvmath(const std::string& arguments) const
    {
        // popen hands back standard output alone, so standard error goes to a file in the scratch
        // folder. Each run truncates that file, and it stays in the folder, where listings of the
        // folder include it.
        const std::string errors = In("stderr.txt");
        // "exec 2>" redirects the shell itself, so it holds for each command of the line, not just
        // for the first. The program's name comes before the arguments; a test that needs another
        // command starts with "--version >/dev/null;" and puts its own after it. The closing
        // newline ends the last line of a here-document, whose EOF must stand alone on its line.
        const std::string command = "cd '" + Dir.Path().string() + "' && export LC_ALL=C.UTF-8 && exec 2>'" + errors +
                                    "'; " + std::string(KVMATH_EXE) + " " + arguments + "\n";
        FILE* pipe = popen(command.c_str(), "r");
        std::string out;
        char buffer[4096];
        // Appended by length, not as a C string: a model file written to standard output may hold
        // NUL bytes. The loop ends when fread returns 0.
        while (std::size_t n = fread(buffer, 1, sizeof buffer, pipe))
            out.append(buffer, n);
        // Waits for the shell to end, so the file of standard error is read below only after the
        // shell is done with it.
        const int status = pclose(pipe);
        out += "--stderr--\n" + Bytes(errors);
        // WEXITSTATUS takes the exit code out of the wait status that pclose returns; the raw
        // status is not the code.
        return {WEXITSTATUS(status), out};
    }

    // Files the scratch folder holds besides the runs' own.
    std::vector<std::string> Files() const { return Dir.Files(); }

    // googletest makes a new fixture object for each test, so the tests do not see each other's
    // files. Runs within one test share the folder: what one leaves, the next finds.
    TScratchFolder Dir;
};

// A fault while evaluating costs only its own equation, while a line that does not parse stops the
// whole evaluation. Both give exit code 1.
TEST_F(Cli, EvalPrintsNamedEquationsAndReportsEachFailureWithItsLine)
{
    TRun r = Kvmath("eval - <<'EOF'\nf(x;y): x-y\ng: f(5;2)\nz: 1/0\n\nh: C_resol\nEOF");
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.out, "g = (3,0)\nh = (100,0)\n--stderr--\nkvmath: <stdin>:3: z: Invalid floating point operation\n");
    // The lower-case c sets the counter C, as names ignore case: 2/3 at three digits is 0.667.
    r = Kvmath("eval --set c=2 --digits 3 - <<'EOF'\nq: C/3\nEOF");
    EXPECT_EQ(r.out, "q = (0.667,0)\n--stderr--\n");
    // 1e-4940 lies below the smallest normal 80-bit number, about 3.4e-4932, and keeps only some
    // ten decimal digits there; six are printed. The product runs 1e-4940 * 1e4930 = 1e-10, then *
    // 1e10 = 1. A parser that flushed the small number to zero would give 0.
    r = Kvmath("eval --set C=1e-4940 --digits 6 - <<'EOF'\nq: C*1e4930*1e10\nEOF"); // numbers below the normal range too
    EXPECT_EQ(r.out, "q = (1,0)\n--stderr--\n");
    // The good first line prints nothing either. Column 6 is one past the end of the five
    // characters of "b: 1+", where the missing operand should have stood.
    r = Kvmath("eval - <<'EOF'\na: 1\nb: 1+\nEOF");
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.out, "--stderr--\nkvmath: <stdin>:2:6: Incomplete expression\n");
}

// The GNU conventions: --opt=value and --opt value, abbreviations, options
// after operands, and "--" ending the options.
TEST_F(Cli, OptionsFollowTheGnuConventions)
{
    Put("m.txt", "q: C/3\n");
    // A name that starts with a dash would be read as options; the case with "--" is the one that
    // reaches it, and it prints 2*2 = 4 where m.txt would give 2/3.
    Put("-m.txt", "q: 2*C\n");
    // out holds standard output alone; the loop adds the marker, so that the comparison also
    // demands an empty standard error.
    const struct {
        const char* arguments;
        const char* out;
    } cases[] = {
        {"eval --set=C=3 m.txt", "q = (1,0)\n"},
        {"eval --set C=3 m.txt", "q = (1,0)\n"},
        {"eval m.txt --set C=3 --dig=2", "q = (1,0)\n"},
        {"eval --digits 2 --set C=1 m.txt", "q = (0.33,0)\n"},
        {"eval --set C=2 -- -m.txt", "q = (4,0)\n"},
        {"eval --set=C=1 - < m.txt", "q = (0.333333333333333,0)\n"},
    };
    for (const auto& c : cases) {
        const TRun r = Kvmath(c.arguments);
        EXPECT_EQ(r.code, 0) << c.arguments;
        EXPECT_EQ(r.out, std::string(c.out) + "--stderr--\n") << c.arguments;
    }
}

// Checks the written file against the library's own writer, then reads it back through show, from
// a file and from standard input.
TEST_F(Cli, WriteReproducesTheExampleFileAndShowReadsItBack)
{
    // "--model -" takes the text from the here-document. A value such as -1 stands as a word of
    // its own and must be taken as the option's value, not as another option.
    TRun r = Kvmath("write " + In("ex.mat") + " --model - --CounterEnd 99 --CounterResolution 100 --XAxisStart -1 "
                    "--XAxisEnd 1 --YAxisStart -1 --YAxisEnd 1 <<'EOF'\nX: Cos(C)\nY: Sin(C)\nEOF");
    ASSERT_EQ(r.code, 0) << r.out;
    // The model holds only a pointer to these lines, so they are declared first and outlive it.
    TStringList lines({"X: Cos(C)", "Y: Sin(C)"});
    TMathModel example;
    example.Model = &lines;
    example.SetDesignDefaults();
    example.WriteToFile(In("library.mat"));
    // The size is pinned as a number too: the two writers may share code, and a change to both
    // would pass the comparison below.
    EXPECT_EQ(Bytes(In("ex.mat")).size(), 202u);
    EXPECT_EQ(Bytes(In("ex.mat")), Bytes(In("library.mat")));
    r = Kvmath("show " + In("ex.mat"));
    EXPECT_EQ(r.out, "CounterStart = 0\nCounterEnd = 99\nCounterResolution = 100\nXAxisStart = -1\nXAxisEnd = 1\n"
                     "YAxisStart = -1\nYAxisEnd = 1\nModel:\nX: Cos(C)\nY: Sin(C)\n--stderr--\n");
    // To standard output, the same bytes; read back from standard input, the same model.
    r = Kvmath("write - --model - <<'EOF'\nX: Cos(C)\nY: Sin(C)\nEOF");
    // No settings are given this time, so this equals library.mat only if the omitted ones take
    // the same design values that SetDesignDefaults set there.
    EXPECT_EQ(r.Stdout(), Bytes(In("library.mat")));
    // Standard input brings no .mat name with it, yet the model must read the same as from the
    // named file.
    EXPECT_EQ(Kvmath("show - < " + In("ex.mat")).out, Kvmath("show " + In("ex.mat")).out);
}

// Settings not given are the design values, as for a text model: the written
// file plots what the text plots.
TEST_F(Cli, WriteGivesUnsetSettingsTheDesignValues)
{
    // Y depends on the settings: with the design values it is 1/(99-0), whereas a counter start
    // and end both left at 0 would make it 1/0. The plot further down would then fail.
    Put("m.txt", "X: C/99\nY: 1/(C_end-C_start)\nRed: 255\n");
    TRun r = Kvmath("write w.mat --model m.txt --XAxisEnd 2");
    ASSERT_EQ(r.code, 0) << r.out;
    EXPECT_EQ(Kvmath("show w.mat").Stdout(), "CounterStart = 0\nCounterEnd = 99\nCounterResolution = 100\n"
                                             "XAxisStart = -1\nXAxisEnd = 2\nYAxisStart = -1\nYAxisEnd = 1\nModel:\n"
                                             "X: C/99\nY: 1/(C_end-C_start)\nRed: 255\n");
    r = Kvmath("plot w.mat -o w.png");
    EXPECT_EQ(r.out, "--stderr--\n");
    EXPECT_EQ(r.code, 0);
}

// A plot's PNG holds the pixels the window's canvas holds for the same model
// and size, read back by a decoder of its own.
TEST_F(Cli, PlotWritesThePixelsOfTheImageCanvas)
{
    const std::string model = "X: 0.9*Cos(C/10)\nY: 0.9*Sin(C/7)\nRed: 255*Abs(Sin(C/60))\nGreen: 128\nBlue: 255\n";
    Put("m.txt", model);
    // Width and height differ, so a picture with its axes exchanged fails at the size check
    // already.
    const TRun r = Kvmath("plot --size 97x41 --set C_end=600 --set C_resol=1200 m.txt -o p.png");
    ASSERT_EQ(r.code, 0) << r.out;
    TBoundModel bound;
    TStringList lines;
    for (const char* line : {"X: 0.9*Cos(C/10)", "Y: 0.9*Sin(C/7)", "Red: 255*Abs(Sin(C/60))", "Green: 128", "Blue: 255"})
        lines.Add(line);
    bound.Document.Model = &lines;
    // The design values come first, as they include the counter's end and resolution; called after
    // the two lines below, this would undo the 600 and 1200 that match the command line.
    bound.Document.SetDesignDefaults();
    bound.Document.CounterEnd = 600;
    bound.Document.SetCounterResolution(1200);
    TImageCanvas expected(97, 41);
    // The evaluator needs the equations before DrawGraphic asks it for points.
    RebuildEquations(bound.Evaluator, lines);
    DrawGraphic(bound.Evaluator, bound.Document, expected);
    const QImage image(QString::fromStdString(In("p.png")));
    // ASSERT, not EXPECT: with another size the loop below would read pixels outside the image.
    ASSERT_EQ(image.size(), QSize(97, 41));
    int lit = 0;
    for (int y = 0; y < 41; ++y) {
        for (int x = 0; x < 97; ++x) {
            ASSERT_EQ(image.pixel(x, y), expected.Pixel(x, y)) << x << ',' << y;
            // Counts the pixels that are not black. Without the count, two blank pictures would
            // agree everywhere and the test would pass with nothing drawn.
            lit += expected.Pixel(x, y) != OpaquePixel(0, 0, 0);
        }
    }
    EXPECT_GT(lit, 200);
}

// However many threads evaluate the points, the file, the message and the
// exit code are those of one thread: a drawing, a table of every point, and
// a plot that fails midway with what it drew before.
TEST_F(Cli, PlotOnThreadsWritesWhatOneThreadWrites)
{
    Put("lissajous.txt", "X: 0.9*Cos(C/10)\nY: 0.9*Sin(C/7)\nRed: 255*Abs(Sin(C/60))\nGreen: 128\nBlue: 255\n");
    // With 5000 points from 0 to 4999 the counter steps by 1 and meets 2711 exactly, in the middle
    // of the run, where Y divides by zero.
    Put("fails.txt", "X: Sin(C/9)\nY: 1/(C-2711)\nRed: If(Sin(C/5)<0;0;255)\n");
    const char* runs[] = {"lissajous.txt --set C_end=600 --set C_resol=1200 -o p.png",
                          "lissajous.txt --set C_end=600 --set C_resol=1200 -o p.csv",
                          "fails.txt --set C_end=4999 --set C_resol=5000 --keep-partial -o p.png"};
    // The third run fails by intent; its --keep-partial makes it write a file that can be compared
    // all the same.
    for (const char* run : runs) {
        SCOPED_TRACE(run);
        const TRun one = Kvmath(std::string("plot --threads 1 ") + run);
        // The output file is the last word of the run: "... -o p.csv" gives "p.csv".
        const std::string file = std::string(run).substr(std::string(run).rfind(' ') + 1);
        // Read before the next runs, which write to the same name.
        const std::string bytes = Bytes(In(file.c_str()));
        // A missing file reads as empty, and two empty results would count as equal below.
        ASSERT_GT(bytes.size(), 100u);
        for (const char* threads : {"2", "4"}) {
            const TRun many = Kvmath(std::string("plot --threads ") + threads + " " + run);
            EXPECT_EQ(many.code, one.code) << threads;
            EXPECT_EQ(many.out, one.out) << threads;
            // Compared inside EXPECT_TRUE, so that a difference prints the thread count and not
            // the binary contents of both files.
            EXPECT_TRUE(Bytes(In(file.c_str())) == bytes) << threads;
        }
    }
    // Without --threads and without --keep-partial: the message names the counter of the fault,
    // 2711.
    EXPECT_EQ(Kvmath("plot fails.txt --set C_end=4999 --set C_resol=5000 -o p.png").out,
              "--stderr--\nkvmath: fails.txt: in \"Y\" at C = 2711: Invalid floating point operation\n");
}

// Several curves: each drawn in its own colour where it runs, the main one
// first; the point list marks each row with its curve.
TEST_F(Cli, PlotDrawsEveryCurveInItsColour)
{
    // The suffix .low makes a second curve with its own X, Y and colour. Both run from X = -1 at C
    // = 0 to X = 1 at C = 100.
    Put("two.txt", "X: C/50-1\nY: 0.5\nRed: 255\nX.low: C/50-1\nY.low: -0.5\nGreen.low: 255\n");
    TRun r = Kvmath("plot --size 101x51 --set C_end=100 --set C_resol=101 two.txt -o two.png");
    ASSERT_EQ(r.code, 0) << r.out;
    const QImage image(QString::fromStdString(In("two.png")));
    ASSERT_EQ(image.size(), QSize(101, 51));
    // Y = 0.5 falls on row 12.5, rounded to 12; Y = -0.5 on 37.5, to 38.
    for (int x = 0; x < 100; ++x) {
        ASSERT_EQ(image.pixel(x, 12), qRgb(255, 0, 0)) << x;
        ASSERT_EQ(image.pixel(x, 38), qRgb(0, 255, 0)) << x;
        // Row 25 lies between the two curves and stays black: nothing joins the end of one to the
        // start of the other.
        ASSERT_EQ(image.pixel(x, 25), qRgb(0, 0, 0)) << x;
    }
    r = Kvmath("plot --set C_end=100 --set C_resol=101 two.txt -o - --format csv");
    // rfind with position 0 can match only at the start, so a result of 0 means "begins with". In
    // the line column, 0 marks a point that starts a stroke and 1 a point joined to the one
    // before. The last field, the curve's name, is empty for the main curve.
    EXPECT_EQ(r.Stdout().rfind("c,x,y,red,green,blue,line,curve\n0,-1,0.5,255,0,0,0,\n", 0), 0u) << r.out;
    // The second curve follows after the main one's last row, with its counter back at 0 and line
    // at 0: the pen is lifted between them.
    EXPECT_NE(r.Stdout().find("\n100,1,0.5,255,0,0,1,\n0,-1,-0.5,0,255,0,0,low\n"), std::string::npos);
    EXPECT_TRUE(r.Stdout().ends_with("\n100,1,-0.5,0,255,0,1,low\n"));
    r = Kvmath("plot --set C_end=100 --set C_resol=101 two.txt -o - --format svg");
    const std::string svg = r.Stdout();
    // The first red path that starts at M0.5 is also the last red path in the file, so the curve
    // is not followed by further red pieces. Were there no red at all, both sides would be npos
    // and agree; the order check below catches that case.
    EXPECT_EQ(svg.find("<path stroke=\"#ff0000\" d=\"M0.5 "), svg.rfind("<path stroke=\"#ff0000\""));
    EXPECT_NE(svg.find("<path stroke=\"#00ff00\" d=\"M0.5 "), std::string::npos) << svg;
    // SVG paints in document order, so a later curve lies on top of an earlier one.
    EXPECT_LT(svg.find("#ff0000"), svg.find("#00ff00")); // the main curve first
    // Curve b has X.b and a colour but no Y.b. The error must name the missing function with its
    // suffix, although the main curve is complete.
    Put("half.txt", "X: C\nY: C\nRed: 1\nX.b: C\nGreen.b: 1\n");
    EXPECT_EQ(Kvmath("plot half.txt -o h.png").out, "--stderr--\nkvmath: half.txt: \"Y.b\" function not defined\n");
}

// --skip-faults lifts the pen at a point that faults and goes on; the first
// fault and the count go to standard error, and the plot succeeds.
TEST_F(Cli, SkipFaultsDrawsPastAFaultAndReportsIt)
{
    // For C below 50 the logarithm's argument is negative and the result complex, yet that half is
    // drawn too; at C = 50 it is Ln(0). The points at 49 and 51 both give a real part of 0, those
    // at 0 and 100 about 0.78.
    Put("ln.txt", "X: C/50-1\nY: Ln(C-50)/5\nRed: 255\n");
    const std::string settings = "--size 101x51 --set C_end=100 --set C_resol=101 --set Y_start=-1.2 ";
    // First without the option, to show that the same plot does fail at that point.
    TRun r = Kvmath("plot " + settings + "ln.txt -o ln.png");
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.Stderr(), "kvmath: ln.txt: in \"Y\" at C = 50: Floating point division by zero\n");
    r = Kvmath("plot " + settings + "--skip-faults ln.txt -o ln.png");
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.out, "--stderr--\nkvmath: ln.txt: 1 point faulted and was left out; the first: in \"Y\" at C = 50: "
                     "Floating point division by zero\n");
    const QImage image(QString::fromStdString(In("ln.png")));
    // Red pixels on either side of x = 50, the column of the fault. A plot that stopped there
    // would leave right at 0.
    int left = 0, right = 0;
    for (int y = 0; y < 51; ++y) {
        for (int x = 0; x < 101; ++x) {
            if (image.pixel(x, y) == qRgb(255, 0, 0))
                ++(x < 50 ? left : right);
        }
    }
    EXPECT_GT(left, 40);  // both halves drawn
    EXPECT_GT(right, 40);
    // Three points from 0 to the design end 99 are C = 0, 49.5 and 99; none is 50, so nothing
    // faults and no notice may appear.
    EXPECT_EQ(Kvmath("plot --skip-faults --set C_resol=3 ln.txt -o ok.png").out, "--stderr--\n"); // no fault, no word
}

// The extremes are searched for between the points as well, not just picked from the points
// themselves.
TEST_F(Cli, ExtremesPrintsEachCurvesWithItsCounter)
{
    Put("e.txt", "X: Sin(C)\nY: (C-1)^2-2\nRed: 255\nX.b: 3*C-C^2\nY.b: 5\nGreen.b: 1\n");
    // Seven points from 0 to 6 are the whole numbers, where Sin gets no lower than about -0.96 at
    // C = 5; the expected -1 at 4.712389 lies between points. X.b likewise peaks at C = 1.5 with
    // 4.5-2.25 = 2.25. The constant Y.b is reported at the first counter, 0.
    TRun r = Kvmath("extremes --set C_end=6 --set C_resol=7 --digits 8 e.txt");
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.out, "X smallest = -1 at C = 4.712389\nX largest = 1 at C = 1.5707963\n"
                     "Y smallest = -2 at C = 1\nY largest = 23 at C = 6\n"
                     "X.b smallest = -18 at C = 6\nX.b largest = 2.25 at C = 1.5\n"
                     "Y.b smallest = 5 at C = 0\nY.b largest = 5 at C = 0\n--stderr--\n");
    // The points are C = 0, 1 and 2, and the middle one is Ln(0).
    Put("ln.txt", "X: C\nY: Ln(C-1)\nRed: 255\n");
    r = Kvmath("extremes --set C_end=2 --set C_resol=3 ln.txt");
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.out, "--stderr--\nkvmath: ln.txt: in \"Y\" at C = 1: Floating point division by zero\n");
    r = Kvmath("extremes --set C_end=2 --set C_resol=3 --skip-faults --digits 3 ln.txt");
    EXPECT_EQ(r.code, 0);
    // Only the start and the end are compared; the lines for Y between them are left open. X keeps
    // its full range, since the fault lies in Y.
    EXPECT_TRUE(r.out.starts_with("X smallest = 0 at C = 0\nX largest = 2 at C = 2\n")) << r.out;
    EXPECT_TRUE(r.out.ends_with("--stderr--\nkvmath: ln.txt: 1 point faulted and was left out; the first: in \"Y\" "
                                "at C = 1: Floating point division by zero\n"))
        << r.out;
}

// Pins single pixels of a plot at the default size, worked out by hand from the scale of the axes.
TEST_F(Cli, PlotDrawsTheFirstSegmentAsThePlotterComputes)
{
    TRun r = Kvmath("plot - -o " + In("p.png") + " <<'EOF'\nX: C\nY: C\nRed: 255\nEOF");
    ASSERT_EQ(r.code, 0) << r.out;
    QImage image(QString::fromStdString(In("p.png")));
    ASSERT_EQ(image.size(), QSize(421, 136));
    // The first point (0,0) is the middle of the axes from -1 to 1: x = 420/2 = 210 and y = 135/2
    // = 67.5, which goes to row 68.
    EXPECT_EQ(image.pixel(210, 68), qRgb(255, 0, 0));
    // Halfway to the second point (1,1): X = 0.5 gives 420*0.75 = 315, Y = 0.5 gives 135*0.25 =
    // 33.75, so row 34.
    EXPECT_EQ(image.pixel(315, 34), qRgb(255, 0, 0));
    // The pixel just below the start stays black: the line rises from there and is one pixel
    // thick.
    EXPECT_EQ(image.pixel(210, 69), qRgb(0, 0, 0));
}

// A failed plot writes no file and leaves an existing one as it was, unless
// --keep-partial asks for what was drawn (as the window shows it); standard
// output gets nothing before the plot has succeeded.
TEST_F(Cli, FailedPlotWritesNothingUnlessAskedToKeepWhatWasDrawn)
{
    // Two ways to fail: without Y no point can be computed at all, while midway.txt gives the 50
    // points from C = 0 to 49 before it divides by zero.
    Put("noy.txt", "X: C\n");
    Put("midway.txt", "X: C/99\nY: 1/(C-50)\nRed: 255\n");
    const std::string midway = "kvmath: midway.txt: in \"Y\" at C = 50: Invalid floating point operation\n";
    TRun r = Kvmath("plot --size 10x5 noy.txt -o e.png");
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.out, "--stderr--\nkvmath: noy.txt: \"Y\" function not defined\n");
    EXPECT_FALSE(fs::exists(In("e.png")));
    r = Kvmath("plot --size 10x5 noy.txt --keep-partial -o e.png");
    EXPECT_EQ(r.code, 1);
    // Nothing was drawn, yet the file asked for is a whole picture of the requested size. The exit
    // code stays 1: keeping the part does not make the plot a success.
    EXPECT_EQ(QImage(QString::fromStdString(In("e.png"))).size(), QSize(10, 5));

    Put("old.png", "the old picture");
    r = Kvmath("plot midway.txt -o old.png");
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.Stderr(), midway);
    // The old text is no picture, so the smallest write into the file would show.
    EXPECT_EQ(Bytes(In("old.png")), "the old picture");
    r = Kvmath("plot midway.txt --keep-partial -o old.csv");
    EXPECT_EQ(r.Stderr(), midway);
    // The last row is C = 49: X = 49/99 and Y = 1/(49-50) = -1.
    EXPECT_TRUE(Bytes(In("old.csv")).ends_with("\n49,0.494949494949495,-1,255,0,0,1,\n"))
        << "the rows before C = 50";

    for (const char* format : {"csv", "png", "svg"}) {
        r = Kvmath(std::string("plot midway.txt -o - --format=") + format);
        EXPECT_EQ(r.code, 1) << format;
        // Comparing the whole of out shows that standard output is empty, for the formats written
        // as text as well as for the picture.
        EXPECT_EQ(r.out, "--stderr--\n" + midway) << format << ": nothing on standard output";
    }
    r = Kvmath("plot midway.txt -o - --format=csv --keep-partial");
    // The first row at C = 0 has Y = 1/(0-50) = -0.02.
    EXPECT_EQ(r.Stdout().rfind("c,x,y,red,green,blue,line,curve\n0,0,-0.02,255,0,0,0,\n", 0), 0u) << r.out;
}

// Each format from its extension (or --format), and each file complete.
TEST_F(Cli, PlotWritesEveryFormatByItsExtension)
{
    Put("m.txt", "X: C\nY: C\nRed: 255\n");
    // start and end are the texts a complete file of the format opens and closes with, so one cut
    // short fails at its end. They are C strings and must hold no NUL byte. The cases also show
    // that the extension may be in capitals and that --format wins over it.
    const struct {
        const char* arguments;
        const char* file;
        const char* start;
        const char* end;
    } cases[] = {
        {"-o p.svg", "p.svg", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<svg ", "</svg>\n"},
        {"-o p.SVG", "p.SVG", "<?xml", "</svg>\n"},
        {"-o p.pdf", "p.pdf", "%PDF-1.4\n", "%%EOF\n"},
        {"-o p.csv", "p.csv", "c,x,y,red,green,blue,line,curve\n0,0,0,255,0,0,0,\n0.01,0.01,0.01,255,0,0,1,\n", ",1,1,255,0,0,1,\n"},
        {"--format svg -o p.txt", "p.txt", "<?xml", "</svg>\n"},
        {"-o p.png", "p.png", "\x89PNG\r\n", "IEND\xae\x42\x60\x82"},
    };
    for (const auto& c : cases) {
        // 101 points from 0 to 1 give a step of 0.01, which the first rows of the CSV case rely
        // on.
        const TRun r = Kvmath(std::string("plot --set C_end=1 --set X_end=1 --set X_start=0 --set Y_start=0 ") +
                              "--set C_resol=101 m.txt " + c.arguments);
        EXPECT_EQ(r.out, "--stderr--\n") << c.arguments;
        const std::string bytes = Bytes(In(c.file));
        EXPECT_EQ(bytes.rfind(c.start, 0), 0u) << c.arguments << ": " << bytes.substr(0, 80);
        EXPECT_TRUE(bytes.ends_with(c.end)) << c.arguments;
    }
}

// Unlike eval, these two commands go on past a broken line and still report the good ones, but
// exit with 1.
TEST_F(Cli, BuildAndTreeReportEveryLine)
{
    TRun r = Kvmath("build - <<'EOF'\nY: 2*C\na: 1+\nEOF");
    EXPECT_EQ(r.code, 1);
    // The third field of the failing row is the column, 6, the same as in the message on standard
    // error; the last field is the message itself.
    EXPECT_EQ(r.out, "1\t0\t0\t211312\tOk\n2\t15\t6\t21131\tIncomplete expression\n--stderr--\n"
                     "kvmath: <stdin>:2:6: Incomplete expression\n");
    r = Kvmath("tree - <<'EOF'\nY: 2*C\nEOF");
    EXPECT_EQ(r.code, 0);
    // The parts of 2*C are listed with the operands first and their operator after them.
    EXPECT_NE(r.out.find("Equations\n  Y: 2*C\n    Real number: 2\n    Variable: C\n    Operator: *\n"),
              std::string::npos);
    EXPECT_EQ(r.out.rfind("Constants\n  e = (2.71828182845905,0)\n  pi = (3.14159265358979,0)\n", 0), 0u);
    r = Kvmath("tree - <<'EOF'\nY: 2*C\nb: (\nEOF");
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.out.find("Equations\n  Y: 2*C\n"), std::string::npos);
    // An unclosed bracket is reported where it stands, column 4 of "b: (", and not at the end of
    // the line.
    EXPECT_TRUE(r.out.ends_with("--stderr--\nkvmath: <stdin>:2:4: Parentesis opened but not closed\n")) << r.out;
}

// Every command with good and bad input: standard output, standard error and
// the exit code of each. The folder holds a good text model, a broken one,
// a model file, a file that is none, and a folder named like an output.
TEST_F(Cli, EveryCommandWithGoodAndBadInput)
{
    Put("good.txt", "X: C/99\nY: C/99\nRed: 255\n");
    Put("broken.txt", "a: 1\nb: 1+\n");
    Put("zeros.mat", std::string(40, '\0'));
    // y faults at C = 2 only, s is complex below C = 1 and real from there on, and f takes a
    // parameter: one file for the table cases on null values, complex cells and refused columns.
    Put("fails.txt", "y: 1/(C-2)\ns: If(C<1; 2j; C)\nf(x): x\n");
    // The literal is split because a hex escape takes as many hex digits as follow, and the "a" of
    // the model would be read as part of it.
    Put("bom.txt", "\xEF\xBB\xBF" "a: 1\n");
    // Each function calls the one before it twice, so z takes 2^39 calls of f0, over 5 * 10^11: it
    // cannot end within the time limits set below.
    std::string hostile = "f0(x): x+Rand(0)\n"; // Rand makes every call compute its value
    for (int i = 1; i < 40; ++i)
        hostile += "f" + std::to_string(i) + "(x): f" + std::to_string(i - 1) + "(x)+f" + std::to_string(i - 1) + "(x)\n";
    Put("hostile.txt", hostile + "z: f39(1)\nX: z\nY: z\nRed: z\n");
    // Made by the program itself, so the cases that read good.mat depend on write working; hence
    // the ASSERT.
    ASSERT_EQ(Kvmath("write good.mat --model good.txt").code, 0);
    // A folder where a plot would put its file: the name has a valid extension, so the refusal
    // comes from the file system and not from the format check.
    fs::create_directory(In("dir.png"));
    // eval leaves the counter at 0, so X and Y are 0/99.
    const std::string goodEval = "X = (0,0)\nY = (0,0)\nRed = (255,0)\n";
    const std::string goodShow = "CounterStart = 0\nCounterEnd = 99\nCounterResolution = 100\nXAxisStart = -1\n"
                                 "XAxisEnd = 1\nYAxisStart = -1\nYAxisEnd = 1\nModel:\nX: C/99\nY: C/99\nRed: 255\n";
    const std::string goodBuild = "1\t0\t0\t2112133\tOk\n2\t0\t0\t2112133\tOk\n3\t0\t0\t22211333\tOk\n";
    const std::string full = "No space left on device\n";
    const std::string missing = "kvmath: missing.txt: No such file or directory\n";
    // arguments is a piece of shell text, so a case may quote or redirect. Some expected outputs
    // are themselves runs of the program, such as "help eval" against "eval --help"; these are run
    // while the table is being built.
    const struct {
        std::string arguments;
        int code;
        std::string out; // "*" when it is not this case's concern (long, checked elsewhere)
        std::string err;
        // Stays null in the rows that leave it out, and the check is then skipped.
        const char* absent = nullptr; // a file the run must not leave
    } cases[] = {
        {"", 2, "", "Usage: kvmath COMMAND [OPTION]... OPERAND... (kvmath --help lists the commands)\n"},
        {"frobnicate", 2, "", "kvmath: unknown command 'frobnicate' (kvmath --help lists them)\n"},
        {"--version", 0, "kvmath (kvMath) " KV_VERSION "\n", ""},
        {"--version >/dev/full", 2, "", "kvmath: <stdout>: " + full},
        // help: the usage alone, or a reference
        {"help", 0, "*", ""},
        {"help language", 0, LanguageReference(), ""},
        {"help colours", 2, "",
         "kvmath: no help on 'colours' (topics: language, eval, table, build, tree, plot, extremes, show, write, repl, help)\n"},
        {"help eval", 0, Kvmath("eval --help").Stdout(), ""},
        {"help help", 0, Kvmath("help --help").Stdout(), ""},
        {"help eval table", 2, "", "kvmath: kvmath help takes at most 1 operand, not 2 (kvmath help --help lists the options)\n"},
        {"--vers", 0, "kvmath (kvMath) " KV_VERSION "\n", ""},
        {"--he", 0, Kvmath("--help").Stdout(), ""},
        {"-h", 0, Kvmath("--help").Stdout(), ""},
        {"--version=2", 2, "", "kvmath: option '--version' takes no value (kvmath --help lists the options)\n"},
        {"--bogus", 2, "", "kvmath: unrecognized option '--bogus' (kvmath --help lists the options)\n"},
        // eval
        {"eval good.txt", 0, goodEval, ""},
        {"eval - < good.txt", 0, goodEval, ""},
        {"eval good.mat", 0, goodEval, ""},
        {"eval missing.txt", 2, "", missing},
        {"eval .", 2, "", "kvmath: .: Is a directory\n"},
        {"eval broken.txt", 1, "", "kvmath: broken.txt:2:6: Incomplete expression\n"},
        {"eval zeros.mat", 1, "", "kvmath: zeros.mat: Invalid stream format\n"},
        {"eval --digits 22 good.txt", 2, "", "kvmath: --digits takes a number from 1 to 21\n"},
        {"eval --digits=x good.txt", 2, "", "kvmath: --digits: 'x' is not a valid integer\n"},
        {"eval --set C=1,5 good.txt", 2, "", "kvmath: C: '1,5' is not a valid number\n"},
        {"eval --set Q=1 good.txt", 0, goodEval, ""},
        {"eval --set pi=3 good.txt", 2, "", "kvmath: --set: 'pi' is a constant of the language\n"},
        {"eval --set sin=3 good.txt", 2, "", "kvmath: --set: 'sin' is a function of the language\n"},
        {"eval --set red=3 good.txt", 2, "",
         "kvmath: --set: 'red' is an equation of the model, which a variable would hide\n"},
        {"eval --set 2a=3 good.txt", 2, "",
         "kvmath: --set: '2a' is no name (letters, digits and _, starting with a letter)\n"},
        {"eval --set a=2+j good.txt", 2, "", "kvmath: a: '2+j' is not a valid number (real, or complex as 2+3j)\n"},
        {"eval --set C=2+3j good.txt", 2, "", "kvmath: C: '2+3j' is not a valid number\n"},
        {"eval --set a=2-3j --set b=-1.5e-1j -e a+b --format=plain", 0, "2-3.15j\n", ""},
        {"eval --set a=1 --set A=5 -e a --format=plain", 0, "5\n", ""},
        {"eval --set c_END=7 -e C_end --format=plain", 0, "7\n", ""},
        // eval -e and its formats
        {"eval -e 2*3", 0, "(6,0)\n", ""},
        {"eval -e 'a: 20' -e 'b: a*2'", 0, "a = (20,0)\nb = (40,0)\n", ""},
        {"eval good.txt -e 'Red*2' --format=plain", 0, "510\n", ""},
        {"eval -e 'a: 20' -e a*2 -e '{a: comment} 2j' --format=plain", 0, "40\n0+2j\n", ""},
        {"eval --expression=1+ ", 1, "", "kvmath: <-e>:1:3: Incomplete expression\n"},
        {"eval -e 'a: 1' -e 'b: 1+'", 1, "", "kvmath: <-e>:2:6: Incomplete expression\n"},
        {"eval -e 1/0 -e 2", 1, "(2,0)\n", "kvmath: <-e>:1: Invalid floating point operation\n"},
        {"eval -e 'ā'", 1, "",
         "kvmath: <-e>:1:1: the character \"ā\" (U+0101) cannot be held in a model, whose text is Windows-1252\n"},
        {"eval good.txt --format=csv", 0, "name,re,im\nX,0,0\nY,0,0\nRed,255,0\n", ""},
        {"eval -e 'Sqrt(4)' -e 'a,\"b' -e 1/0 --format=csv", 1, "name,re,im\nSqrt(4),2,0\n\"a,\"\"b\",,\n1/0,,\n", "*"},
        {"eval -e 'x: 1' -e 'y: 2j' --format=json", 0,
         "[\n  {\"name\": \"x\", \"re\": 1, \"im\": 0},\n  {\"name\": \"y\", \"re\": 0, \"im\": 2}\n]\n", ""},
        {"eval -e '\"1' --format=json", 1,
         "[\n  {\"expression\": \"\\\"1\", \"re\": null, \"im\": null, \"error\": \"Symbol not allowed in this "
         "position\"}\n]\n",
         "kvmath: <-e>:1:1: Symbol not allowed in this position\n"},
        {"eval -e 'z: 1/0' --format=json", 1,
         "[\n  {\"name\": \"z\", \"re\": null, \"im\": null, \"error\": \"Invalid floating point operation\"}\n]\n",
         "kvmath: <-e>:1: z: Invalid floating point operation\n"},
        {"eval -e 1 --format=xml", 2, "", "kvmath: --format takes one of default, plain, csv, json, not 'xml'\n"},
        {"eval -e 1 --format=PLAIN", 0, "1\n", ""},
        // --seed and --timeout
        {"eval -e 'Rand(1)' --seed 0 --digits 6", 0, "(0,0)\n", ""},
        {"eval -e 'Rand(1)' --seed 4294967295 --digits 6", 0, "(0.968615,0)\n", ""},
        {"eval -e 1 --seed 4294967296", 2, "", "kvmath: --seed takes a whole number from 0 to 4294967295, not '4294967296'\n"},
        {"eval -e 1 --seed=1.5", 2, "", "kvmath: --seed takes a whole number from 0 to 4294967295, not '1.5'\n"},
        {"eval -e 1 --timeout 0", 2, "", "kvmath: --timeout takes a number of seconds above 0, not '0'\n"},
        {"eval -e 1 --timeout=soon", 2, "", "kvmath: --timeout takes a number of seconds above 0, not 'soon'\n"},
        {"eval -e 1 --timeout 60", 0, "(1,0)\n", ""},
        {"eval hostile.txt --timeout 0.3", 124, "", "kvmath: the time limit of 0.3 seconds ran out\n"},
        {"table hostile.txt --timeout 0.3 --set C_resol=1", 124, "*", "kvmath: the time limit of 0.3 seconds ran out\n"},
        // a table cut short ends after its last whole row, valid JSON too
        {"table hostile.txt --timeout 0.3 --format=csv", 124, "C,z,X,Y,Red\n",
         "kvmath: the time limit of 0.3 seconds ran out\n"},
        {"table hostile.txt --timeout 0.3 --format=json", 124, "[]\n", "kvmath: the time limit of 0.3 seconds ran out\n"},
        {"plot hostile.txt --timeout 0.3 -o p.png", 124, "", "kvmath: the time limit of 0.3 seconds ran out\n",
         "p.png"},
        // table
        {"table good.txt --set C_end=2 --set C_resol=3 --format csv", 0,
         "C,X,Y,Red\n0,0,0,255\n1,0.0101010101010101,0.0101010101010101,255\n2,0.0202020202020202,0.0202020202020202,"
         "255\n",
         ""},
        {"table good.txt Red X --set C_resol=2 --set C_end=5 --format=tsv --digits 3", 0,
         "C\tRed\tX\n0\t255\t0\n5\t255\t0.0505\n", ""},
        {"table good.txt x --set C_resol=1 --digits 2", 0, "    C      X\n    0      0\n", ""},
        {"table fails.txt --set C_end=3 --set C_resol=4 --format=json", 1,
         "[\n  {\"C\": 0, \"y\": -0.5, \"s\": {\"re\": 0, \"im\": 2}},\n  {\"C\": 1, \"y\": -1, \"s\": 1},\n"
         "  {\"C\": 2, \"y\": null, \"s\": 2},\n  {\"C\": 3, \"y\": 1, \"s\": 3}\n]\n",
         "kvmath: fails.txt: in \"y\" at C = 2: Invalid floating point operation\n"},
        {"table fails.txt --set C_end=3 --set C_resol=4 --format=csv s", 0, "C,s\n0,0+2j\n1,1\n2,2\n3,3\n",
         ""},
        {"table good.txt Q", 2, "", "kvmath: the model has no equation named 'Q'\n"},
        {"table fails.txt f", 2, "", "kvmath: 'f' takes parameters: a table shows only equations without parameters\n"},
        {"table good.txt --set C_resol=0", 1, "", "kvmath: good.txt: the counter resolution 0 gives no points to tabulate\n"},
        {"table good.txt --set C_start=-1e4932 --set C_end=1e4932", 1, "", "kvmath: good.txt: Floating point overflow\n"},
        {"table broken.txt", 1, "", "kvmath: broken.txt:2:6: Incomplete expression\n"},
        {"table", 2, "", "kvmath: kvmath table takes at least 1 operand, not 0 (kvmath table --help lists the options)\n"},
        {"table good.txt --format=png", 2, "", "kvmath: --format takes one of plain, csv, tsv, json, not 'png'\n"},
        {"table good.txt >/dev/full", 2, "", "kvmath: <stdout>: " + full},
        // a byte-order mark at the start is no part of the model
        {"eval bom.txt", 0, "a = (1,0)\n", ""},
        {"eval --set C good.txt", 2, "", "kvmath: --set takes NAME=VALUE, not 'C'\n"},
        {"eval --bogus good.txt", 2, "",
         "kvmath: unrecognized or ambiguous option '--bogus' (kvmath eval --help lists the options)\n"},
        {"eval --raw=1 good.txt", 2, "",
         "kvmath: option '--raw' takes no value (kvmath eval --help lists the options)\n"},
        {"eval --set", 2, "", "kvmath: option '--set' requires a value (kvmath eval --help lists the options)\n"},
        {"eval -x good.txt", 2, "", "kvmath: invalid option -- 'x' (kvmath eval --help lists the options)\n"},
        {"eval --help=1", 2, "", "kvmath: option '--help' takes no value (kvmath eval --help lists the options)\n"},
        {"plot good.txt -o", 2, "", "kvmath: option requires a value -- 'o' (kvmath plot --help lists the options)\n"},
        {"plot good.txt --out", 2, "",
         "kvmath: option '--out' requires a value (kvmath plot --help lists the options)\n"},
        {"eval", 2, "", "kvmath: kvmath eval needs a MODEL or -e TEXT (kvmath eval --help lists the options)\n"},
        {"eval good.txt good.txt", 2, "",
         "kvmath: kvmath eval takes at most 1 operand, not 2 (kvmath eval --help lists the options)\n"},
        {"eval good.txt >/dev/full", 2, "", "kvmath: <stdout>: " + full},
        // build and tree
        {"build good.txt", 0, goodBuild, ""},
        {"build - < good.txt", 0, goodBuild, ""},
        {"build missing.txt", 2, "", missing},
        {"build broken.txt", 1, "1\t0\t0\t2113\tOk\n2\t15\t6\t21131\tIncomplete expression\n",
         "kvmath: broken.txt:2:6: Incomplete expression\n"},
        {"build zeros.mat", 1, "", "kvmath: zeros.mat: Invalid stream format\n"},
        {"build good.txt >/dev/full", 2, "", "kvmath: <stdout>: " + full},
        {"tree good.txt", 0, "*", ""},
        {"tree missing.txt", 2, "", missing},
        {"tree broken.txt", 1, "*", "kvmath: broken.txt:2:6: Incomplete expression\n"},
        {"tree --set C_end=x good.txt", 2, "", "kvmath: C_end: 'x' is not a valid number\n"},
        {"tree good.txt >/dev/full", 2, "", "kvmath: <stdout>: " + full},
        // plot
        {"plot good.txt -o p.png", 0, "", ""},
        {"plot good.txt -o-", 0, "*", ""},
        {"plot --output=p.csv - < good.txt", 0, "", ""},
        {"plot good.txt", 2, "", "kvmath: kvmath plot needs -o FILE (kvmath plot --help lists the options)\n"},
        {"plot missing.txt -o p.png", 2, "", missing, "p.png"},
        {"plot broken.txt -o p.png", 1, "", "kvmath: broken.txt:2:6: Incomplete expression\n"},
        {"plot zeros.mat -o p.png", 1, "", "kvmath: zeros.mat: Invalid stream format\n", "p.png"},
        {"plot good.txt -o p.jpg", 2, "",
         "kvmath: the extension of 'p.jpg' names no format: use " + ExportExtensionNames() + ", or --format\n", "p.jpg"},
        {"plot good.txt --format=gif -o p.png", 2, "",
         "kvmath: --format takes one of " + FormatNames(", ") + ", not 'gif'\n", "p.png"},
        {"plot good.txt -o nowhere/p.png", 2, "", "kvmath: nowhere/p.png: No such file or directory\n"},
        {"plot good.txt -o dir.png", 2, "", "kvmath: dir.png: Is a directory\n"},
        {"plot good.txt --format=png -o /dev/full", 2, "", "kvmath: /dev/full: " + full},
        {"plot good.txt -o - >/dev/full", 2, "", "kvmath: <stdout>: " + full},
        {"plot good.txt --size -5x3 -o p.png", 2, "", "kvmath: --size takes WxH, each from 1 to 16384, not '-5x3'\n",
         "p.png"},
        {"plot good.txt --size 100000x100000 -o p.png", 2, "",
         "kvmath: --size takes WxH, each from 1 to 16384, not '100000x100000'\n", "p.png"},
        {"plot good.txt --size 4x -o p.png", 2, "", "kvmath: --size: '' is not a valid integer\n", "p.png"},
        {"plot good.txt --set C_resol=-5 -o p.png", 1, "",
         "kvmath: good.txt: the counter resolution -5 gives no points to plot\n", "p.png"},
        {"plot good.txt --set C_resol=3000000000 -o p.png", 2, "",
         "kvmath: C_resol: '3000000000' is not a valid integer\n", "p.png"},
        {"plot good.txt --set C_resol=1 -o p.png", 1, "",
         "kvmath: good.txt: in Resolution 1 (a plot needs 2 points to step from Start to End): Floating point division "
         "by zero\n"},
        {"plot good.txt --threads 0 -o p.png", 2, "", "kvmath: --threads takes a number from 1 to 256\n", "p.png"},
        {"plot good.txt --threads=257 -o p.png", 2, "", "kvmath: --threads takes a number from 1 to 256\n", "p.png"},
        {"plot good.txt --threads=two -o p.png", 2, "", "kvmath: --threads: 'two' is not a valid integer\n", "p.png"},
        {"plot good.txt --threads 3 -o p.png", 0, "", ""},
        // show and write
        {"show good.mat", 0, goodShow, ""},
        {"show - < good.mat", 0, goodShow, ""},
        {"show missing.txt", 2, "", missing},
        {"show zeros.mat", 1, "", "kvmath: zeros.mat: Invalid stream format\n"},
        {"show good.mat >/dev/full", 2, "", "kvmath: <stdout>: " + full},
        {"write w.mat --model good.txt", 0, "", ""},
        {"write w.mat --model missing.txt", 2, "", missing, "w.mat"},
        {"write w.mat --model broken.txt", 0, "", ""},
        {"write w.mat --CounterEnd=abc", 2, "", "kvmath: --CounterEnd: 'abc' is not a valid number\n", "w.mat"},
        {"write w.mat --CounterResolution 1.5", 2, "", "kvmath: --CounterResolution: '1.5' is not a valid integer\n",
         "w.mat"},
        {"write nowhere/w.mat", 2, "", "kvmath: nowhere/w.mat: No such file or directory\n"},
        {"write /dev/full --model good.txt", 2, "", "kvmath: /dev/full: " + full},
        {"write - --model good.txt >/dev/full", 2, "", "kvmath: <stdout>: " + full},
    };
    // Taken after the runs above, so it already lists the stderr.txt they made. Taken before the
    // first run, it would differ from each later listing.
    const std::vector<std::string> before = Files();
    for (const auto& c : cases) {
        const TRun r = Kvmath(c.arguments);
        EXPECT_EQ(r.code, c.code) << c.arguments << ": " << r.out;
        if (c.out != "*") {
            EXPECT_EQ(r.Stdout(), c.out) << c.arguments;
        }
        if (c.err != "*") {
            EXPECT_EQ(r.Stderr(), c.err) << c.arguments;
        }
        if (c.absent) {
            EXPECT_FALSE(fs::exists(In(c.absent))) << c.arguments;
        }
        // Removes the known outputs, so that a file from one case cannot satisfy or break the
        // next. fs::remove does nothing where the file is missing. What is still different
        // afterwards is a file nobody asked for, such as a temporary one.
        for (const char* made : {"p.png", "p.csv", "w.mat"})
            fs::remove(In(made));
        EXPECT_EQ(Files(), before) << c.arguments << " left a file behind";
    }
}

// The way to run a command as a user without the super-user's rights, or
// "" where no such way works (the test then skips).
std::string UnprivilegedPrefix()
{
    // Already an ordinary user: a single space, which changes nothing in the command line but is
    // not the empty string that means "no way".
    if (::geteuid() != 0)
        return " ";
    // Tries the tool with the command "true" first. It may be missing, or refused in a container,
    // and then the next way is tried.
    if (std::system("setpriv --reuid=nobody --regid=nogroup --clear-groups true 2>/dev/null") == 0)
        return "setpriv --reuid=nobody --regid=nogroup --clear-groups ";
    // su takes the whole command as one argument after -c, so the caller has to quote it.
    if (std::system("su nobody -s /bin/sh -c true 2>/dev/null") == 0)
        return "su nobody -s /bin/sh -c ";
    return "";
}

// Saving as cp does it, run as an ordinary user: a file the user may not
// write is refused with the system's reason and kept; in a folder that takes
// no new file a writable file is written in place; the folder keeps no other file.
TEST_F(Cli, SavesRespectPermissionsAsCpDoes)
{
    const std::string as = UnprivilegedPrefix();
    if (as.empty())
        GTEST_SKIP() << "no way to run as an unprivileged user here (setpriv or su nobody)";
    Put("m.txt", "X: C/99\nY: C/99\nRed: 255\n");
    Put("ro.mat", "old");
    Put("rw.mat", "old");
    Put("ro.png", "old");
    // The modes are set outright, whatever the umask gave: the other user has to be able to read
    // m.txt and to write rw.mat, and must not write the two ro files.
    fs::permissions(In("ro.mat"), fs::perms(0444));
    fs::permissions(In("ro.png"), fs::perms(0444));
    fs::permissions(In("rw.mat"), fs::perms(0666));
    fs::permissions(In("m.txt"), fs::perms(0644));
    const std::string denied = ": Permission denied\n";
    // Puts a harmless kvmath call first, since Kvmath starts its line with the program's name, and
    // then the real command under the prefix. The exit code is that of the last command. In the su
    // form the command stands in single quotes, so the arguments must hold none.
    const auto run = [&](const std::string& arguments) {
        const std::string command = std::string(KVMATH_EXE) + " " + arguments;
        return Kvmath("--version >/dev/null; " + as + (as.starts_with("su") ? "'" + command + "'" : command));
    };
    const auto check = [&](const char* arguments, int code, const std::string& err) {
        const TRun r = run(arguments);
        EXPECT_EQ(r.code, code) << arguments;
        EXPECT_EQ(r.Stderr(), err) << arguments;
    };

    // Here the user could replace a read-only file by renaming a new one over it, since that needs
    // rights on the folder only. The refusals below show that the file's own mode is respected.
    fs::permissions(Dir.Path(), fs::perms(0777)); // a folder that takes new files
    check("write ro.mat --model m.txt", 2, "kvmath: ro.mat" + denied);
    check("plot m.txt -o ro.png", 2, "kvmath: ro.png" + denied);
    EXPECT_EQ(Bytes(In("ro.mat")), "old");
    EXPECT_EQ(Bytes(In("ro.png")), "old");
    EXPECT_EQ(fs::status(In("ro.mat")).permissions(), fs::perms(0444));

    fs::permissions(Dir.Path(), fs::perms(0755)); // one that takes none (but its owner's)
    // Under 0755 the owner may still add files, and a test not run as root owns the folder itself;
    // 0555 takes that right from it too. The redirection of standard error goes on working,
    // because stderr.txt exists by now and only has to be truncated.
    if (::geteuid() != 0)
        fs::permissions(Dir.Path(), fs::perms(0555));
    const std::vector<std::string> before = Files();
    // No new file can be made beside the target here, so this save can only succeed by writing
    // into the existing file.
    check("write rw.mat --model m.txt", 0, "");
    check("write new.mat --model m.txt", 2, "kvmath: new.mat" + denied);
    check("write ro.mat --model m.txt", 2, "kvmath: ro.mat" + denied);
    // Gives the owner the right to change the folder back; without it an ordinary user could not
    // remove the files in it.
    fs::permissions(Dir.Path(), fs::perms(0755));
    // The length 3 is given because the expected bytes end in a NUL, which a plain C string would
    // drop.
    EXPECT_EQ(Bytes(In("rw.mat")).substr(0, 3), std::string("\xFF\x0A\x00", 3)) << "written in place";
    EXPECT_EQ(fs::status(In("rw.mat")).permissions(), fs::perms(0666));
    EXPECT_EQ(Bytes(In("ro.mat")), "old");
    EXPECT_EQ(Files(), before);
}

// Killed at any moment by SIGTERM, SIGHUP or SIGKILL, a write or a plot
// leaves its target old or complete, and no other file in its folder.
TEST_F(Cli, KilledAtAnyMomentASaveLeavesTheOldFileOrTheCompleteOneAndNothingElse)
{
    std::string big;
    // 150000 lines make the write long enough for kills to land inside it.
    for (int i = 0; i < 150000; ++i)
        big += "v" + std::to_string(i) + ": Sin(C*" + std::to_string(i) + ")+Cos(C/7)\n";
    Put("big.txt", big);
    Put("curve.txt", "X: Sin(C/9)\nY: Cos(C/13)\nRed: 255\n");
    // A folder for each target, so that it should hold exactly one file and a stray one shows at
    // once.
    fs::create_directory(In("write"));
    fs::create_directory(In("plot"));
    // These arguments go to the program as they are, with no shell and no change of folder, so the
    // paths are given through In.
    const struct {
        const char* target;
        std::vector<std::string> arguments;
    } commands[] = {
        {"write/m.mat", {"write", In("write/m.mat"), "--model", In("big.txt")}},
        {"plot/p.png",
         {"plot", In("curve.txt"), "--size", "2500x2500", "--set", "C_resol=200000", "--set", "C_end=5000", "-o",
          In("plot/p.png")}},
    };
    // Starts kvmath as a direct child and returns its process id. With a shell between them, the
    // signal would end the shell and might leave kvmath running.
    const auto spawn = [](const std::vector<std::string>& arguments) {
        std::vector<std::string> words = {KVMATH_EXE};
        words.insert(words.end(), arguments.begin(), arguments.end());
        const pid_t child = ::fork();
        // In the child until execv replaces it. Its output is thrown away, and if execv fails,
        // _exit ends it at once with 127, without running the test program's own exit handlers a
        // second time.
        if (child == 0) {
            const int null = ::open("/dev/null", O_WRONLY);
            ::dup2(null, 1);
            ::dup2(null, 2);
            std::vector<char*> argv;
            for (std::string& w : words)
                argv.push_back(w.data());
            // execv finds the end of the arguments by this null pointer. The other pointers lead
            // into words, which stays alive until the call.
            argv.push_back(nullptr);
            ::execv(argv[0], argv.data());
            ::_exit(127);
        }
        return child;
    };
    // A fixed seed gives the same series of numbers on each run; the moments they stand for still
    // depend on how long the command took.
    std::mt19937 random(35);
    for (const auto& command : commands) {
        SCOPED_TRACE(command.target);
        const std::string target = In(command.target);
        // The quickest of three runs, so that a busy machine moves the kills
        // into the run rather than after it.
        auto took = std::chrono::steady_clock::duration::max();
        int status = 0;
        for (int run = 0; run < 3; ++run) {
            const auto start = std::chrono::steady_clock::now();
            ::waitpid(spawn(command.arguments), &status, 0);
            took = std::min(took, std::chrono::steady_clock::now() - start);
            // A run that failed early would be the quickest of all and would also leave no
            // complete file to compare with.
            ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        }
        // The reference for all the kills of this command, which relies on two runs with the same
        // input writing the same bytes.
        const std::string complete = Bytes(target);
        for (const int signal : {SIGTERM, SIGHUP, SIGKILL}) {
            // Twenty kills that land while the command runs: a kill that came
            // after its end (the machine was quicker than when it was timed)
            // narrows the moments for the next.
            auto window = std::chrono::duration_cast<std::chrono::microseconds>(took).count();
            int landed = 0;
            // Goes on until twenty kills have landed, but gives up after 200 tries, so a command
            // that never dies by the signal fails the test and does not hang it.
            for (int tries = 0; landed < 20 && tries < 200; ++tries) {
                // Puts the old content back, as the try before may have left the complete file.
                Put(command.target, "old");
                // In microseconds, from the very start to the measured length. After a kill that
                // came too late the window shrinks by a quarter: 400000, then 300000, then 225000.
                std::uniform_int_distribution<long> moment(0, window);
                // The child is not collected until waitpid below, so its process id cannot pass to
                // another process, and the signal goes to it even if it has ended already.
                const pid_t child = spawn(command.arguments);
                std::this_thread::sleep_for(std::chrono::microseconds(moment(random)));
                ::kill(child, signal);
                ::waitpid(child, &status, 0);
                // True only where the signal ended the process. One that caught SIGTERM and then
                // returned an exit code would count as not landed.
                if (WIFSIGNALED(status))
                    ++landed;
                else
                    window = window * 3 / 4;
                const std::string now = Bytes(target);
                // Anything else is a half-written target, or an empty one where the file was
                // truncated first.
                ASSERT_TRUE(now == "old" || now == complete) << signal << ": " << now.size() << " bytes";
                const std::vector<std::string> folder = Dir.Files(fs::path(command.target).parent_path());
                // This holds after SIGKILL too, which no handler can catch: the program gets no
                // chance to clean up, so a temporary file with a name in this folder would be
                // found here.
                ASSERT_EQ(folder, std::vector<std::string>{fs::path(target).filename().string()}) << signal;
            }
            EXPECT_EQ(landed, 20) << signal << ": kills that stopped the command on its way";
        }
    }
}

// For a wrong command line or an unreadable file, a single line and no page of usage.
TEST_F(Cli, MistakesGiveOneLineAndExitCodeTwo)
{
    // Several of these give "-" as the model with /dev/null behind it. "--digits 22 -" has no
    // redirection, so it has to be refused before standard input is read.
    const char* cases[] = {"frobnicate", "eval --bogus x", "eval " "/nonexistent/model", "plot - </dev/null",
                           "eval --digits 22 -", "eval --set pi=1 - </dev/null", "show", "eval /tmp",
                           "table", "eval -e 1 --seed x", "eval -e 1 --timeout -1", "eval -e 1 --format=x"};
    for (const char* c : cases) {
        const TRun r = Kvmath(c);
        EXPECT_EQ(r.code, 2) << c;
        const std::string err = r.Stderr();
        // Counting newlines finds both a message spread over several lines and one without its
        // final newline.
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << c << ": " << err;
    }
    EXPECT_EQ(Kvmath("--help").code, 0);
    EXPECT_EQ(Kvmath("eval --help").code, 0);
}

// A .mat name means a model file: what is not one is a broken model, whatever
// its first byte; a text model never holds NUL bytes.
TEST_F(Cli, ModelFilesAreKnownByTheirNameAndTextsHoldNoNul)
{
    // Opening the stream is enough to create the file; nothing is written to it.
    std::ofstream(In("empty.mat"), std::ios::binary).flush();
    std::ofstream(In("zeros.mat"), std::ios::binary) << std::string(40, '\0');
    std::ofstream(In("nul.txt"), std::ios::binary) << std::string("a: 1\0\nb: 2\n", 12);
    const struct {
        const char* file;
        const char* error;
    } cases[] = {{"empty.mat", ": Invalid stream format"},
                 {"zeros.mat", ": Invalid stream format"},
                 {"nul.txt", ":1:5: a text model holds no NUL character"}};
    for (const auto& c : cases) {
        const TRun r = Kvmath("show " + In(c.file));
        EXPECT_EQ(r.code, 1) << c.file;
        // The message repeats the name as it was given on the command line, here the full path.
        EXPECT_EQ(r.out, "--stderr--\nkvmath: " + In(c.file) + c.error + "\n") << c.file;
    }
}

// Looks for fixed pieces of each help text and leaves the wording around them free.
TEST_F(Cli, HelpOfEveryCommandListsItsOptionsAndTheExitCodes)
{
    TRun r = Kvmath("--help");
    EXPECT_EQ(r.code, 0);
    EXPECT_NE(r.out.find("Exit status:\n  0     success\n  1     the model is broken"), std::string::npos);
    for (const char* command : {"eval", "table", "build", "tree", "plot", "show", "write", "repl"}) {
        r = Kvmath(std::string(command) + " --help");
        EXPECT_EQ(r.code, 0) << command;
        EXPECT_EQ(r.out.rfind("Usage: kvmath " + std::string(command) + " [OPTION]...", 0), 0u) << r.out;
        EXPECT_NE(r.out.find("  -h, --help"), std::string::npos) << command;
        // Help that was asked for goes to standard output; standard error stays empty.
        EXPECT_EQ(r.Stderr(), "") << command;
    }
    EXPECT_NE(Kvmath("plot -h").out.find("  -o, --output=FILE"), std::string::npos);
    EXPECT_NE(Kvmath("write --help").out.find("      --CounterResolution=N\n"), std::string::npos);
}

// Model text is UTF-8 here and Windows-1252 in the model: converted both ways,
// and what the code page cannot hold, or what is no UTF-8, is refused where it
// stands; --raw keeps the bytes.
TEST_F(Cli, ModelTextIsConvertedBetweenTheLocaleAndWindows1252)
{
    Put("utf8.txt", "{température °C}\nt: 20\n");
    TRun r = Kvmath("write w.mat --model utf8.txt");
    ASSERT_EQ(r.code, 0) << r.out;
    // One byte per character in the file: E9 for é and B0 for the degree sign. The literal is
    // split before the C, which is a hex digit and would be taken into the escape.
    EXPECT_NE(Bytes(In("w.mat")).find("{temp\xE9rature \xB0" "C}"), std::string::npos);
    r = Kvmath("show w.mat");
    EXPECT_TRUE(r.Stdout().ends_with("Model:\n{température °C}\nt: 20\n")) << r.out;
    r = Kvmath("show --raw w.mat");
    EXPECT_TRUE(r.Stdout().ends_with("Model:\n{temp\xE9rature \xB0" "C}\nt: 20\n")) << r.out;
    EXPECT_EQ(Kvmath("eval utf8.txt").out, "t = (20,0)\n--stderr--\n");
    EXPECT_EQ(Kvmath("tree utf8.txt").code, 0);

    // Columns count characters and not bytes: in the first case the euro sign takes three bytes,
    // yet ā is at column 14. The euro sign itself passes, as Windows-1252 has it. C0 AF is an
    // overlong form, which UTF-8 forbids, so its first byte is refused.
    const struct {
        std::string text;
        std::string err;
    } refused[] = {
        {"t: 1\n{€ is there, ā is not}\n",
         "kvmath: m.txt:2:14: the character \"ā\" (U+0101) cannot be held in a model, whose text is Windows-1252\n"},
        {"{\xE9}\n", "kvmath: m.txt:1:2: the byte 0xE9 is not UTF-8 text (--raw reads bytes as they are)\n"},
        {"{\xC0\xAF}\n", "kvmath: m.txt:1:2: the byte 0xC0 is not UTF-8 text (--raw reads bytes as they are)\n"},
        {"{😀}\n",
         "kvmath: m.txt:1:2: the character \"😀\" (U+1F600) cannot be held in a model, whose text is Windows-1252\n"},
        {std::string("a: 1\0\n", 6), "kvmath: m.txt:1:5: a text model holds no NUL character\n"},
    };
    for (const auto& c : refused) {
        Put("m.txt", c.text);
        r = Kvmath("write w2.mat --model m.txt");
        EXPECT_EQ(r.code, 1) << c.text;
        EXPECT_EQ(r.Stderr(), c.err);
        EXPECT_FALSE(fs::exists(In("w2.mat")));
    }
    // The same byte that was refused above as no UTF-8 is accepted with --raw and reaches the
    // model file unchanged.
    Put("latin1.txt", "{\xE9}\nt: 2\n");
    r = Kvmath("write w3.mat --raw --model latin1.txt");
    EXPECT_EQ(r.code, 0) << r.out;
    EXPECT_NE(Bytes(In("w3.mat")).find("{\xE9}"), std::string::npos);
}

// Ctrl+C stops a plot through the engine's cancellation hook and leaves no
// file; the program ends by the signal, as the shell expects. On a terminal a
// progress bar shows after a second and is erased; in a pipe nothing shows.
TEST_F(Cli, InterruptedPlotLeavesNoFileAndShowsProgressOnlyOnATerminal)
{
    Put("m.txt", "X: C\nY: C\nRed: 255\n");
    // "set -m" turns job control on, which a script does not have by default. Without it a
    // background command is started with SIGINT ignored, and the kill would do nothing. The
    // 2000000000 points keep the plot running well past the three seconds.
    Put("interrupt.sh", "set -m\n" + std::string(KVMATH_EXE) + " plot m.txt --set C_resol=2000000000 -o p.png 2>&3 &\n"
                        "sleep 3\nkill -INT %1\nwait %1\necho status=$?\n");
    const std::vector<std::string> files = {"interrupt.sh", "m.txt", "stderr.txt"};
    // The tool's own standard error goes through descriptor 3, the shell's job notices elsewhere.
    TRun r = Kvmath("--version >/dev/null; bash interrupt.sh 3>&1 2>/dev/null");
    // 130 is 128 + 2, the shell's code for a process ended by SIGINT. As out holds nothing else,
    // the program printed neither a bar nor a message.
    EXPECT_EQ(r.out, "status=130\n--stderr--\n");
    // p.png is not in the list, and neither is a temporary file.
    EXPECT_EQ(Files(), files);

    // script runs the command on a pseudo-terminal and copies what appears there to standard
    // output. Descriptor 3 now leads to that terminal, so the program finds its standard error to
    // be one.
    r = Kvmath("--version >/dev/null; script -qec 'bash interrupt.sh 3>&2' /dev/null");
    EXPECT_NE(r.out.find("\rkvmath: plotting ["), std::string::npos) << r.out;
    // A carriage return followed by blanks overwrites the bar in place.
    EXPECT_NE(r.out.find("\r" + std::string(40, ' ')), std::string::npos) << "the bar is erased: " << r.out;
    EXPECT_NE(r.out.find("status=130"), std::string::npos) << r.out;
    EXPECT_EQ(Files(), files);
}

// A table is watched as a plot is: the bar of its rows on a terminal, and
// Ctrl+C ends it by the signal.
TEST_F(Cli, InterruptedTableShowsItsProgressAndEndsByTheSignal)
{
    Put("m.txt", "X: C\n");
    // The rows go to /dev/null, so the terminal behind descriptor 3 shows the bar alone.
    Put("interrupt.sh", "set -m\n" + std::string(KVMATH_EXE) + " table m.txt --set C_resol=2000000000 >/dev/null 2>&3 &\n"
                        "sleep 3\nkill -INT %1\nwait %1\necho status=$?\n");
    const TRun r = Kvmath("--version >/dev/null; script -qec 'bash interrupt.sh 3>&2' /dev/null");
    EXPECT_NE(r.out.find("\rkvmath: tabulating ["), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("status=130"), std::string::npos) << r.out;
}

// The interactive session on a pseudo-terminal: typed lines build the model
// and print values, an error shows a caret under its column and the model
// stays as it was, the up arrow brings a line back from the history, which
// outlives the session, and the end of input ends it with status 0.
TEST_F(Cli, InteractiveSessionOnATerminal)
{
    // A raw literal, so that escapes such as \x1b and \r reach Python as written. The script plays
    // the arguments as typed lines, with the word UP turned into the arrow key, adds a Ctrl+D, and
    // prints what the terminal showed, followed by the exit status of kvmath.
    Put("session.py", R"(import os, pty, select, sys, termios, time
kvmath, home = sys.argv[1], sys.argv[2]
pid, fd = pty.fork()
if pid == 0:
    os.environ.update(HOME=home, LC_ALL='C.UTF-8', TERM='xterm')
    os.execv(kvmath, [kvmath])
transcript = b''
def read(wait):
    global transcript
    if select.select([fd], [], [], wait)[0]:
        try:
            transcript += os.read(fd, 4096)
        except OSError: # the session ended
            return False
    return True
# Keys reach the line editor as typed only while it reads the terminal raw: a
# Ctrl+D that comes while a line is worked on meets the cooked terminal, which
# takes it for its own end of file, and the editor never sees it. So each key
# waits for its prompt (the n-th, at a line's start) and the raw terminal.
def ready(prompts):
    end = time.time() + 60
    while time.time() < end:
        if transcript.count(b'\nkvmath> ') >= prompts and not termios.tcgetattr(fd)[3] & termios.ICANON:
            return
        if not read(0.05):
            break
    sys.exit('no prompt %d: %r' % (prompts, transcript))
keys = [line.encode().replace(b'UP', b'\x1b[A') + b'\r' for line in sys.argv[3:]] + [b'\x04']
for n, key in enumerate(keys, 1):
    ready(n)
    os.write(fd, key)
end = time.time() + 60
while time.time() < end:
    ended, status = os.waitpid(pid, os.WNOHANG)
    if ended:
        break
    read(0.05)
else:
    os.kill(pid, 9)
    sys.exit('kvmath did not end: %r' % transcript)
while select.select([fd], [], [], 0.1)[0]:
    seen = len(transcript)
    if not read(0) or len(transcript) == seen:
        break
sys.stdout.write(transcript.decode(errors='replace').replace('\r', ''))
print('status=%d' % os.waitstatus_to_exitcode(status))
)");
    // The "." makes the scratch folder the home of the session, so its history file lands there.
    // UP comes right after 'a*3' and so recalls that line.
    const TRun r = Kvmath("--version >/dev/null; python3 session.py " KVMATH_EXE " . 'a: 20' 'b: a*2' 'c: 1+' "
                          "'a*3' UP ':list' 'ā' 'a: 1' b");
    // This is the exit code of the script, which is not 0 if a prompt or the end of the session
    // did not come within a minute. The status of kvmath is in the last line of its output.
    ASSERT_EQ(r.code, 0) << r.out;
    const std::string out = r.Stdout();
    EXPECT_NE(out.find("type a model line or an expression"), std::string::npos) << out;
    EXPECT_NE(out.find("a = 20\n"), std::string::npos) << out;
    EXPECT_NE(out.find("b = 40\n"), std::string::npos) << out;
    // Thirteen blanks: the prompt "kvmath> " takes eight, and the error is at column 6 of "c: 1+",
    // after five more characters.
    EXPECT_NE(out.find("\n" + std::string(13, ' ') + "^\nkvmath: Incomplete expression\n"), std::string::npos) << out;
    EXPECT_EQ(out.find("c = "), std::string::npos) << "a line that does not build stays out: " << out;
    // 20*3 = 60 has to appear twice, once for the typed line and once for the recalled one.
    const std::size_t first = out.find("\n60\n");
    EXPECT_NE(first, std::string::npos) << out;
    EXPECT_NE(out.find("\n60\n", first + 1), std::string::npos) << "the up arrow brought a*3 back: " << out;
    EXPECT_NE(out.find("  1  a: 20\n  2  b: a*2\nkvmath> "), std::string::npos) << out;
    // Eight blanks are the prompt alone, as the refused character is the first of its line.
    EXPECT_NE(out.find(std::string(8, ' ') + "^\nkvmath: the character \"ā\" (U+0101)"), std::string::npos) << out;
    EXPECT_NE(out.find("a = 1\n"), std::string::npos) << out;
    // The second "a:" replaces the first, so b is now 1*2 = 2 without being typed again.
    EXPECT_NE(out.find("\n2\n"), std::string::npos) << "b follows the a that took the first a's place: " << out;
    EXPECT_TRUE(out.ends_with("status=0\n")) << out;
    EXPECT_NE(Bytes(In(".kvmath_history")).find("a*3"), std::string::npos);
}

// Off a terminal the session reads lines as they come, without prompts or
// history; kvmath alone keeps its one-line hint there.
TEST_F(Cli, SessionOffATerminalReadsLinesWithoutPrompts)
{
    // The first :plot comes before y exists and has to fail; the second, after y and red,
    // succeeds. The x after :quit must not be read.
    const TRun r = Kvmath("repl --set k=2 <<'EOF'\nx: k*3\n:help\nx+\n:plot s.svg\ny: x\nred: 255\n:save s.txt\n"
                          ":plot s.svg\n:plot s.jpg\n:quit\nx\nEOF");
    // Three of the lines failed, but the session as a whole still ends with 0.
    EXPECT_EQ(r.code, 0);
    EXPECT_TRUE(r.Stdout().starts_with("x = 6\nType a model line")) << r.out;
    EXPECT_TRUE(r.Stdout().ends_with("y = 6\nred = 255\nsaved 3 lines to s.txt\nplotted to s.svg\n")) << r.out;
    // In the order of the input: "x+" with its caret under column 3, the first plot, and the .jpg.
    // Without a prompt the caret is indented by the column alone.
    EXPECT_EQ(r.Stderr(), "  ^\nkvmath: Incomplete expression\nkvmath: \"Y\" function not defined\n"
                          "kvmath: The extension of s.jpg names no format: use " + ExportExtensionNames() + "\n");
    // The variable k from --set is no part of the model and is not saved, nor is the line that did
    // not build.
    EXPECT_EQ(Bytes(In("s.txt")), "x: k*3\ny: x\nred: 255\n");
    EXPECT_TRUE(Bytes(In("s.svg")).ends_with("</svg>\n"));
    EXPECT_FALSE(fs::exists(In("s.jpg")));
    EXPECT_FALSE(fs::exists(In(".kvmath_history")));
}

// The manual page renders, with the sections --help does not hold: the
// examples, the exit status, the equation language from its one table, the
// related programs.
TEST_F(Cli, ManualPageRendersWithExamplesExitStatusAndTheLanguage)
{
    // The fixed width makes the line breaks and indents the same on each machine, and the texts
    // below depend on them. Standard error is merged in, so that a complaint from man shows in the
    // output of a failure.
    const TRun r = Kvmath("--version >/dev/null; MANWIDTH=80 man -l '" KVMATH_MANUAL "' 2>&1");
    ASSERT_EQ(r.code, 0) << r.out;
    const std::string page = r.Stdout();
    for (const char* heading : {"\nSYNOPSIS\n", "\nOPTIONS\n", "\nEXAMPLES\n", "\nEXIT STATUS\n", "\nFILES\n",
                                "\nEQUATION LANGUAGE\n", "\nSEE ALSO\n"})
        EXPECT_NE(page.find(heading), std::string::npos) << heading;
    EXPECT_NE(page.find("       124    the time limit of --timeout ran out\n"), std::string::npos);
    EXPECT_NE(page.find("$ kvmath eval -e '2*pi' --format=plain\n"), std::string::npos);
    EXPECT_NE(page.find("       xor    level 4: 1 if exactly one of a and b is not 0, else 0\n"), std::string::npos);
    EXPECT_NE(page.find("       C_resol\n              the number of points of a plot"), std::string::npos);
    EXPECT_NE(page.find("kvMathEvaluatorDemo(1), bc(1), gnuplot(1)"), std::string::npos);
    EXPECT_EQ(page.find("``"), std::string::npos) << "no Markdown left";
}

// The completion asks the tool's --help for the commands and each command's
// options, so it offers what the parser takes: an option's choices, nothing
// for a value such as N or TEXT, files for a FILE.
TEST_F(Cli, BashCompletionOffersTheCommandsAndOptionsOfHelp)
{
    // offer stands in for bash: it fills the variables a completion function reads, with the last
    // word as the one being typed, calls it, and prints the offers on one line. Bash splits words
    // at "=", so "--format=p" arrives as the three words "--format", "=" and "p".
    Put("complete.sh", "source '" KVMATH_COMPLETION "'\n"
                       "offer() { COMP_WORDS=(\"$@\"); COMP_CWORD=$(($# - 1)); COMPREPLY=(); _kvmath; "
                       "echo \"${COMPREPLY[*]}\"; }\n"
                       "offer '" KVMATH_EXE "' ''\n"
                       "offer '" KVMATH_EXE "' plot --\n"
                       "offer '" KVMATH_EXE "' write --Counter\n"
                       "offer '" KVMATH_EXE "' plot --format ''\n"
                       "offer '" KVMATH_EXE "' plot --format = ''\n"
                       "offer '" KVMATH_EXE "' plot --form =\n"
                       "offer '" KVMATH_EXE "' plot --format = p\n"
                       "offer '" KVMATH_EXE "' plot --threads ''\n"
                       "offer '" KVMATH_EXE "' help ''\n"
                       "offer '" KVMATH_EXE "' help t\n"
                       "offer '" KVMATH_EXE "' eval --set ''\n"
                       "offer '" KVMATH_EXE "' eval --set = C_\n"
                       "offer '" KVMATH_EXE "' eval --format ''\n"
                       "offer '" KVMATH_EXE "' table m.txt --format = t\n"
                       "offer '" KVMATH_EXE "' eval -e ''\n"
                       "offer '" KVMATH_EXE "' write --CounterStart = ''\n"
                       "offer '" KVMATH_EXE "' write --model = c\n"
                       "offer '" KVMATH_EXE "' plot -o c\n");
    const TRun r = Kvmath("--version >/dev/null; bash complete.sh");
    const std::string formats = FormatNames(" ");
    std::string startingWithP; // what --format=p completes to
    // The conditional is evaluated before the append, so the blank goes before each matching name
    // except the first.
    for (const std::string& name : ExportFormatNames())
        startingWithP += name.starts_with('p') ? (startingWithP.empty() ? "" : " ") + name : "";
    // One line for each call of offer, in order, and an empty line where nothing is offered, as
    // for a number or an expression. The formats appear three times: for a separate value, after
    // "=", and for the abbreviated "--form". The last two lines complete file names, and
    // complete.sh is the one file here that starts with c.
    EXPECT_EQ(r.out, "eval table build tree plot extremes show write repl help --help --version\n"
                     "--format= --help --keep-partial --output= --raw --seed= --set= --size= --skip-faults "
                     "--threads= --timeout=\n"
                     "--CounterEnd= --CounterResolution= --CounterStart=\n" +
                         formats + "\n" + formats + "\n" + formats + "\n" + startingWithP + "\n\n" +
                         "language eval table build tree plot extremes show write repl help\ntable tree\n" +
                         "C= C_start= C_end= C_resol= X_start= X_end= Y_start= Y_end=\nC_start= C_end= C_resol=\n" +
                         "default plain csv json\ntsv\n\n\ncomplete.sh\ncomplete.sh\n--stderr--\n");
}

} // namespace

} // namespace kv
