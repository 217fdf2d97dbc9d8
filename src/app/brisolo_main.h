#pragma once

#include <QStringList>

namespace brisolo {

// The guard's message when Brisolo already runs for this user.
inline constexpr const char* kAlreadyRunningTitle = "Das funktioniert nicht!";
inline constexpr const char* kAlreadyRunningText =
    "Brisolo läuft auf diesem Computer schon bzw. ist noch im Hintergrund aktiv!\r"
    " Diese Anwendung wird sofort beendet!";

// Loads Qt's German texts for its own buttons and dialogs; false when they are not installed.
bool InstallGermanQtTexts();

// The deck named on the command line as an absolute path; empty when none is named.
QString DeckArgument(const QStringList& arguments);

// The program: German Qt texts, the single-instance guard, then the main window.
int Main(int argc, char** argv);

}  // namespace brisolo
