// Prints the sections of kvmath's manual page that its --help does not hold,
// as help2man's include file: the examples, the exit status (from the table
// that --help prints too), the files, the equation language (the reference
// that `kvmath help language` and the window's Help print, turned from
// Markdown into roff) and the related programs.
#include "app/document/LanguageReference.h"
#include "tools/kvmath/Errors.h"

#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace kv {

namespace {

const char* const Examples = R"([EXAMPLES]
Evaluate an expression, and a model's equations with a value given:
.PP
.nf
.RS
$ kvmath eval \-e '2*pi' \-\-format=plain
6.28318530717959
$ kvmath eval model.txt \-\-set a=2+3j \-\-format=json
.RE
.fi
.PP
The values of X and Y at five points of the counter, as CSV:
.PP
.nf
.RS
$ kvmath table lissajous.txt X Y \-\-set C_resol=5 \-\-format=csv > points.csv
.RE
.fi
.PP
Plot a model to an SVG drawing, with the counter running longer:
.PP
.nf
.RS
$ kvmath plot lissajous.txt \-\-set C_end=600 \-o curve.svg
.RE
.fi
.PP
The interactive session, where the lines typed build a model:
.PP
.nf
.RS
$ kvmath
kvmath> a: 20
a = 20
kvmath> a*2+1j
40+1j
kvmath> :save model.txt
.RE
.fi
)";

const char* const Files = R"([FILES]
.TP
.I ~/.kvmath_history
the lines typed in the interactive session, kept between sessions
)";

const char* const SeeAlso = R"([SEE ALSO]
.BR kvMathEvaluatorDemo (1),
.BR bc (1),
.BR gnuplot (1)
)";

// Text for roff: inline code in bold, backslashes and minus signs escaped,
// and a line that would start with a control character kept as text.
std::string Roff(std::string markdown)
{
    for (const std::string wide : {"`` ", " ``"}) { // the wider fence of code that holds a backtick or backslash
        for (std::size_t at = markdown.find(wide); at != std::string::npos; at = markdown.find(wide, at))
            markdown.replace(at, wide.size(), "`");
    }
    std::string text;
    bool code = false;
    for (const char c : markdown) {
        if (c == '`') {
            text += code ? "\\fR" : "\\fB";
            code = !code;
        } else {
            text += c == '\\' ? std::string("\\e") : c == '-' ? std::string("\\-") : std::string(1, c);
        }
    }
    if (text.starts_with('.') || text.starts_with('\''))
        text = "\\&" + text;
    return text;
}

// The cells of a table's row, without the blanks around them.
std::vector<std::string> Cells(const std::string& row)
{
    std::vector<std::string> cells;
    std::istringstream in(row.substr(1));
    std::string cell;
    while (std::getline(in, cell, '|')) {
        const std::size_t start = cell.find_first_not_of(' '), end = cell.find_last_not_of(' ');
        if (start != std::string::npos)
            cells.push_back(cell.substr(start, end - start + 1));
    }
    return cells;
}

// A table's row as a tagged paragraph: the cell in code is the tag, the last
// its text, any other cell put before the text with its column's name
// ("level 0: power").
void TableRow(const std::vector<std::string>& header, const std::vector<std::string>& cells, std::ostream& out)
{
    std::string tag, text;
    for (std::size_t i = 0; i < cells.size(); ++i) {
        if (tag.empty() && cells[i].starts_with('`'))
            tag = cells[i];
        else if (i + 1 < cells.size() && i < header.size())
            text += header[i] + ' ' + cells[i] + ": ";
        else
            text += cells[i];
    }
    out << ".TP\n" << Roff(tag) << '\n' << Roff(text) << '\n';
}

void Language(std::ostream& out)
{
    out << "[EQUATION LANGUAGE]\n";
    std::istringstream in(LanguageReference());
    std::string line;
    std::vector<std::string> header; // of the table being read
    bool preformatted = false;
    while (std::getline(in, line)) {
        if (preformatted && !line.starts_with("    ")) {
            out << ".fi\n.RE\n";
            preformatted = false;
        }
        if (line.starts_with("# ")) {
            continue;
        } else if (line.starts_with("## ")) {
            out << ".SS \"" << line.substr(3) << "\"\n";
        } else if (line.starts_with("|")) {
            if (header.empty())
                header = Cells(line);
            else if (line.find("---") == std::string::npos)
                TableRow(header, Cells(line), out);
        } else if (line.starts_with("    ")) {
            if (!preformatted)
                out << ".RS\n.nf\n";
            preformatted = true;
            out << Roff(line.substr(4)) << '\n';
        } else if (line.starts_with("- ")) {
            out << ".IP \\(bu 2\n" << Roff(line.substr(2)) << '\n';
        } else if (line.empty()) {
            header.clear();
            out << ".PP\n";
        } else {
            out << Roff(line.starts_with("  ") ? line.substr(2) : line) << '\n';
        }
    }
    out << "\n";
}

void ExitStatus(std::ostream& out)
{
    out << "[EXIT STATUS]\n";
    for (const TExitCodeMeaning& code : ExitCodes)
        out << ".TP\n.B " << code.Code << '\n' << Roff(code.Meaning) << '\n';
    out << ".PP\n" << Roff(InterruptedMeaning) << "\n\n";
}

} // namespace

} // namespace kv

int main()
{
    std::cout << kv::Examples << '\n';
    kv::ExitStatus(std::cout);
    std::cout << kv::Files << '\n';
    kv::Language(std::cout);
    std::cout << kv::SeeAlso;
    return std::cout ? 0 : 1;
}
