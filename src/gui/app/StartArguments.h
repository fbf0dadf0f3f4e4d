#pragma once
// The window's own command line: twinsifter [FILE.qbr] | --version | --help.

#include <QString>
#include <QStringList>

namespace ts::gui {

struct TStartArguments {
    bool Version = false;
    bool Help = false;
    QString ResultFile; // absolute; empty when none was given
    QString Error;      // what is wrong with the arguments; empty when nothing
};

// arguments: the program name first, as QCoreApplication::arguments() gives them.
TStartArguments ParseStartArguments(const QStringList& arguments);

const char* StartUsageText();

} // namespace ts::gui
