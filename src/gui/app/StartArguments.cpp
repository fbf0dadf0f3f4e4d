/*
 * Turns the window's command line into two flags, at most one absolute result file and the first
 * error found; the program name at index 0 is skipped.
 */
#include "app/StartArguments.h"

#include <QFileInfo>

namespace ts::gui {

TStartArguments ParseStartArguments(const QStringList& arguments)
{
    TStartArguments start;
    QStringList files;
    bool optionsEnd = false;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        // After "--" every argument counts as a file, even one starting with '-'. Only the first
        // unknown option is reported.
        if (optionsEnd || !argument.startsWith(u'-'))
            files << argument;
        else if (argument == QLatin1String("--"))
            optionsEnd = true;
        else if (argument == QLatin1String("--version"))
            start.Version = true;
        else if (argument == QLatin1String("--help") || argument == QLatin1String("-h"))
            start.Help = true;
        else if (start.Error.isEmpty())
            start.Error = QStringLiteral("unknown option \"%1\"").arg(argument);
    }
    if (files.size() > 1 && start.Error.isEmpty())
        start.Error = QStringLiteral("give one result file at most");
    // The first file is kept even when an error is set: for "x.qbr y.qbr" the error is the
    // one-file rule and ResultFile is x.qbr made absolute.
    if (!files.isEmpty())
        start.ResultFile = QFileInfo(files.first()).absoluteFilePath();
    return start;
}

const char* StartUsageText()
{
    return "Usage: twinsifter [FILE.qbr]\n"
           "  FILE.qbr   open a result saved earlier\n"
           "  --version  print the version\n"
           "  --help     print this text\n";
}

} // namespace ts::gui
