#pragma once

#include <string>

// Every text the windows show, in one place; the control tables name them.
namespace brisolo::app_texts {

// Start.
inline constexpr const char* kAlreadyRunningTitle = "Das funktioniert nicht!";
inline constexpr const char* kAlreadyRunningText =
    "Brisolo läuft auf diesem Computer schon bzw. ist noch im Hintergrund aktiv!\r"
    " Diese Anwendung wird sofort beendet!";
inline constexpr const char* kFirstRunTitle = "Information";
inline constexpr const char* kFirstRunText =
    "Aktuell ist die DiaShow 'Graffiti' mit 100 zum Teil provozierenden Sprüchen geladen. "
    "Die anderen mitgelieferten DiaShows finden Sie, indem Sie den Button 'DiaShow laden' "
    "anklicken.";

// The command line.
inline constexpr const char* kUsage =
    "Aufruf: brisolo [DIASERIE.dia]\n"
    "        brisolo -- DIASERIE.dia\n"
    "\n"
    "Zeigt Lernkarten als Diashow. Eine genannte Diaserie wird nach dem Start geladen; läuft\n"
    "Brisolo schon, übernimmt das laufende Programm sie. Ein Dateiname, der mit „-“ beginnt,\n"
    "steht nach „--“.\n"
    "\n"
    "Optionen:\n"
    "  -h, --help   diese Hilfe zeigen\n"
    "  --version    die Version zeigen\n";
inline std::string UnknownOption(const std::string& option) {
    return "brisolo: unbekannte Option „" + option + "“\n\n";
}
inline std::string VersionLine(const std::string& version) { return "Brisolo " + version + "\n"; }

// The main window and its toolbar.
inline constexpr const char* kWindowTitle = "Brisolo V.";
inline constexpr const char* kLoading = "DiaShow wird geladen …";
inline constexpr const char* kLoadDeck = "DiaShow laden";
inline constexpr const char* kDeleteDeck = "DiaShow löschen";
inline constexpr const char* kStartDeck = "DiaShow starten";
inline constexpr const char* kInfo = "Infos  / News";
inline constexpr const char* kUpdate = "Update";
inline constexpr const char* kHelp = "Hilfe";
inline constexpr const char* kQuit = "Ende";
// At the close, followed by the system's reason.
inline std::string SettingsNotSaved(const std::string& reason) {
    return "Die Einstellungen konnten nicht gespeichert werden: " + reason + ".";
}

// The toolbar's information page, when no browser opens it.
inline std::string InfoPageNotOpened(const std::string& address) {
    return "Die Informationsseite lässt sich auf diesem Computer nicht öffnen. Sie finden sie "
           "im Internet unter:\n" +
           address;
}

// The deck panel.
inline constexpr const char* kNoPicturesStatus = "Status: keine Bilder geladen";
inline constexpr const char* kFirstPicture = "Erstes Bild";
inline constexpr const char* kPreviousPicture = "Vorheriges Bild";
inline constexpr const char* kNextPicture = "Nächstes Bild";
inline constexpr const char* kLastPicture = "Letztes Bild";
inline constexpr const char* kCombinedPreview = "Vorschau Frage mit Antwort";
inline constexpr const char* kQuestionPreview = "Vorschau Frage";
inline constexpr const char* kAnswerPreview = "Vorschau Antwort";
// The combined box while it holds the placeholder.
inline constexpr const char* kNoPreview = "Keine Vorschau";
inline constexpr const char* kCombinedChosen = "   Frage mit Antwort ausgewählt";

// The show panel.
inline constexpr const char* kRandomOrder = "zufällige Reihenfolge";
inline constexpr const char* kQuestionSound = "Ton für Frage aktivieren";
inline constexpr const char* kAnswerSound = "Ton für Antwort aktivieren";
inline constexpr const char* kIntervalLabel = "Einblendung alle";
inline constexpr const char* kSeconds = "Sekunden";
inline constexpr const char* kEffectsFrame = "Einblendeffekte";
inline constexpr const char* kEffectHint = "wirksam ab 3 Sek. Einblenddauer";
inline constexpr const char* kStartShow = "Diashow starten";
inline constexpr const char* kChooseColour = "Hintergrundfarbe wählen";

// The notice window.
inline constexpr const char* kNoticeTitle = "Hinweis";
inline constexpr const char* kNoticeInterval =
    "Bitte stellen Sie die Einblendungszeit mit derjenigen Mindestdauer ein, die "
    "erforderlich ist, damit Sie die Ton-Aufzeichnungen jeweils komplett hören können.";
inline constexpr const char* kNoticeShowOnly =
    " Tondateien werden nur im DiaShow-Modus abgespielt.";
inline constexpr const char* kNoticeNeverAgain =
    "Dieses Hinweis-Fenster künftig nicht mehr zeigen.";
inline constexpr const char* kNoticeClose = "&Schließen";

// The placeholder card.
inline constexpr const char* kPlaceholderName = "Brisolo";
inline constexpr const char* kPlaceholderLine = "Lernkarten als Diashow";

}  // namespace brisolo::app_texts
