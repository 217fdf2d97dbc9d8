#pragma once

#include <QStringList>

namespace brisolo {

// Loads Qt's German texts for its own buttons and dialogs; false when they are not installed.
bool InstallGermanQtTexts();

// The deck named on the command line as an absolute path; empty when none is named.
QString DeckArgument(const QStringList& arguments);

// The program: German Qt texts, the single-instance guard, then the main window.
int Main(int argc, char** argv);

}  // namespace brisolo
