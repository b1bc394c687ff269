// Prints the MIME type the desktop's shared database gives each file, by name
// and content, one per line: what a file manager would decide.
#include <QCoreApplication>
#include <QMimeDatabase>
#include <QTextStream>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    const QMimeDatabase database;
    for (int i = 1; i < argc; ++i)
        out << database.mimeTypeForFile(QString::fromLocal8Bit(argv[i])).name() << '\n';
    return 0;
}
