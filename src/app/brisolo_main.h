#pragma once

#include <QStringList>

namespace brisolo {

// Loads Qt's German texts for its own buttons and dialogs; false when they are not installed.
bool InstallGermanQtTexts();

// The program: the command line, German Qt texts, the single-instance guard, then the main
// window.
int Main(int argc, char** argv);

}  // namespace brisolo
