#include "ScratchFolder.h"
#include "app/document/MathModel.h"

#include <QImage>
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/wait.h>

namespace fs = std::filesystem;

namespace {

struct TRun {
    int code;
    std::string out; // standard output, then standard error after "--stderr--"
};

// Runs the real kvmath in a scratch folder of the test's own.
class Cli : public ::testing::Test {
protected:
    std::string In(const char* name) const { return Dir / name; }

    // kvmath with a shell command line after its name.
    TRun Kvmath(const std::string& arguments) const
    {
        const std::string errors = In("stderr.txt");
        const std::string command = "exec 2>'" + errors + "'; " + std::string(KVMATH_EXE) + " " + arguments + "\n";
        FILE* pipe = popen(command.c_str(), "r");
        std::string out;
        char buffer[4096];
        while (std::size_t n = fread(buffer, 1, sizeof buffer, pipe))
            out.append(buffer, n);
        const int status = pclose(pipe);
        std::ifstream err(errors, std::ios::binary);
        out += "--stderr--\n" + std::string(std::istreambuf_iterator<char>(err), {});
        return {WEXITSTATUS(status), out};
    }

    TScratchFolder Dir;
};

TEST_F(Cli, EvalPrintsNamedEquationsAndFailsOnTheFirstBadLine)
{
    TRun r = Kvmath("eval - <<'EOF'\nf(x;y): x-y\ng: f(5;2)\nz: 1/0\n\nh: C_resol\nEOF");
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.out, "g = (3,0)\nz: Invalid floating point operation\nh = (100,0)\n--stderr--\n");
    r = Kvmath("eval --set c=2 --digits 3 - <<'EOF'\nq: C/3\nEOF");
    EXPECT_EQ(r.out, "q = (0.667,0)\n--stderr--\n");
    r = Kvmath("eval --set C=1e-4940 --digits 6 - <<'EOF'\nq: C*1e4930*1e10\nEOF"); // numbers below the normal range too
    EXPECT_EQ(r.out, "q = (1,0)\n--stderr--\n");
    r = Kvmath("eval - <<'EOF'\na: 1\nb: 1+\nEOF");
    EXPECT_EQ(r.code, 2);
    EXPECT_EQ(r.out, "--stderr--\nError: Incomplete expression (position:2,6).\n");
}

TEST_F(Cli, WriteReproducesTheExampleFileAndShowReadsItBack)
{
    TRun r = Kvmath("write " + In("ex.mat") + " --model - --CounterEnd 99 --CounterResolution 100 --XAxisStart -1 "
                    "--XAxisEnd 1 --YAxisStart -1 --YAxisEnd 1 <<'EOF'\nX: Cos(C)\nY: Sin(C)\nEOF");
    ASSERT_EQ(r.code, 0) << r.out;
    TStringList lines({"X: Cos(C)", "Y: Sin(C)"});
    TMathModel example;
    example.Model = &lines;
    example.SetDesignDefaults();
    example.WriteToFile(In("library.mat"));
    auto bytes = [](const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    EXPECT_EQ(bytes(In("ex.mat")).size(), 202u);
    EXPECT_EQ(bytes(In("ex.mat")), bytes(In("library.mat")));
    r = Kvmath("show " + In("ex.mat"));
    EXPECT_EQ(r.out, "CounterStart = 0\nCounterEnd = 99\nCounterResolution = 100\nXAxisStart = -1\nXAxisEnd = 1\n"
                     "YAxisStart = -1\nYAxisEnd = 1\nModel:\nX: Cos(C)\nY: Sin(C)\n--stderr--\n");
}

TEST_F(Cli, PlotDrawsTheFirstSegmentAsThePlotterComputes)
{
    TRun r = Kvmath("plot - -o " + In("p.png") + " <<'EOF'\nX: C\nY: C\nRed: 255\nEOF");
    ASSERT_EQ(r.code, 0) << r.out;
    QImage image(QString::fromStdString(In("p.png")));
    ASSERT_EQ(image.size(), QSize(421, 136));
    EXPECT_EQ(image.pixel(210, 68), qRgb(255, 0, 0));
    EXPECT_EQ(image.pixel(315, 34), qRgb(255, 0, 0));
    EXPECT_EQ(image.pixel(210, 69), qRgb(0, 0, 0));
    r = Kvmath("plot --size 10x5 - -o " + In("e.png") + " <<'EOF'\nX: C\nEOF");
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.out, "--stderr--\n\"Y\" function not defined.\n");
    EXPECT_EQ(QImage(QString::fromStdString(In("e.png"))).size(), QSize(10, 5));
}

TEST_F(Cli, BuildAndTreeReportEveryLine)
{
    TRun r = Kvmath("build - <<'EOF'\nY: 2*C\na: 1+\nEOF");
    EXPECT_EQ(r.out, "1\t0\t0\t211312\tOk\n2\t15\t6\t21131\tIncomplete expression\n--stderr--\n");
    r = Kvmath("tree - <<'EOF'\nY: 2*C\nEOF");
    EXPECT_NE(r.out.find("Equations\n  Y: 2*C\n    Real number: 2\n    Variable: C\n    Operator: *\n"),
              std::string::npos);
    EXPECT_EQ(r.out.rfind("Constants\n  e = (2.71828182845905,0)\n  pi = (3.14159265358979,0)\n", 0), 0u);
}

TEST_F(Cli, MistakesGiveOneLineAndExitCodeTwo)
{
    const char* cases[] = {"frobnicate", "eval --bogus x", "eval " "/nonexistent/model", "plot - </dev/null",
                           "eval --digits 22 -", "eval --set Q=1 - </dev/null", "show", "eval /tmp"};
    for (const char* c : cases) {
        const TRun r = Kvmath(c);
        EXPECT_EQ(r.code, 2) << c;
        const std::string err = r.out.substr(r.out.find("--stderr--\n") + 11);
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << c << ": " << err;
    }
    EXPECT_EQ(Kvmath("--help").code, 0);
    EXPECT_EQ(Kvmath("eval --help").code, 0);
}

// A .mat name means a model file: what is not one is an error, whatever its
// first byte; a text model never holds NUL bytes.
TEST_F(Cli, ModelFilesAreKnownByTheirNameAndTextsHoldNoNul)
{
    std::ofstream(In("empty.mat"), std::ios::binary).flush();
    std::ofstream(In("zeros.mat"), std::ios::binary) << std::string(40, '\0');
    std::ofstream(In("nul.txt"), std::ios::binary) << std::string("a: 1\0\nb: 2\n", 12);
    const struct {
        const char* file;
        const char* error;
    } cases[] = {{"empty.mat", "Invalid stream format"},
                 {"zeros.mat", "Invalid stream format"},
                 {"nul.txt", "a text model holds no NUL character (line 1)"}};
    for (const auto& c : cases) {
        const TRun r = Kvmath("show " + In(c.file));
        EXPECT_EQ(r.code, 2) << c.file;
        EXPECT_EQ(r.out, "--stderr--\nkvmath: " + In(c.file) + ": " + c.error + "\n") << c.file;
    }
}

} // namespace
