#pragma once

namespace brisolo::update_texts {

inline constexpr const char* kNewVersionTitle = "neues Update vorhanden";
// Adjacent literals are joined with nothing between them: a line break or blank has to stand
// inside the quotes, as the "\r" before the question does.
inline constexpr const char* kNewVersionText =
    "Eine neuer Version steht zum Download bereit.\r"
    "Wollen Sie die aktuelle Version herunterladen und installieren?";
inline constexpr const char* kNoNewerTitle = "Hinweis";
inline constexpr const char* kNoNewerText = "Es ist keine neuere Version von Brisolo verfügbar";
inline constexpr const char* kUnreachableTitle = "Server nicht erreichbar";
inline constexpr const char* kUnreachableText = "Bitte versuchen Sie es später noch einmal";

// Our own: the program never runs an updater it cannot prove to come from the vendor.
inline constexpr const char* kRefusedTitle = "Update nicht gestartet";
inline constexpr const char* kRefusedBadSignature =
    "Das heruntergeladene Update-Programm ist nicht vom Hersteller signiert oder wurde "
    "unterwegs verändert. Es wurde gelöscht und nicht gestartet.";
inline constexpr const char* kRefusedNoKey =
    "Es ist kein gültiger Update-Schlüssel des Herstellers eingestellt, daher lässt sich die "
    "Echtheit des Update-Programms nicht prüfen. Es wurde gelöscht und nicht gestartet.";
inline constexpr const char* kRefusedNotPrivate =
    "Der Download-Ordner oder das heruntergeladene Update-Programm gehört nicht Ihnen oder "
    "darf auch von anderen verändert werden. Das Update-Programm wurde nicht gestartet.";
// Around the name of the signature library that cannot be loaded.
inline constexpr const char* kRefusedNoLibraryBefore =
    "Die Echtheit des Update-Programms lässt sich nicht prüfen: Die Programmbibliothek „";
inline constexpr const char* kRefusedNoLibraryAfter =
    "“ fehlt oder lässt sich nicht laden. Das Update-Programm wurde gelöscht und nicht "
    "gestartet.";
inline constexpr const char* kNotFetched =
    "Das Update-Programm konnte nicht heruntergeladen werden. Bitte versuchen Sie es später "
    "noch einmal.";
inline constexpr const char* kManualUpdateTitle = "Update von Hand";
// Announces that the information page opens, so showing it and opening the page belong together.
inline constexpr const char* kManualUpdateText =
    "Das Update kann nicht automatisch installiert werden, weil kein gültiger "
    "Update-Schlüssel des Herstellers eingestellt ist. Die Informationsseite wird geöffnet: "
    "Dort können Sie die neue Version selbst herunterladen.";
// Promises that Brisolo stays open, so it does not fit a path that goes on to quit.
inline constexpr const char* kStartFailed =
    "Das Update-Programm konnte nicht gestartet werden. Brisolo bleibt geöffnet.";

// The update window.
inline constexpr const char* kWindowTitle = "Update";
// kRecommendation quotes this caption word for word; change both together, or the advice names a
// check box the user cannot find.
inline constexpr const char* kAutoCheckCaption = "Beim Start automatisch auf Update prüfen";
inline constexpr const char* kCheckNowCaption = "Prüfen, ob ein Update verfügbar ist.";
inline constexpr const char* kRecommendation =
    "Empfehlung: Lassen Sie die Einstellung \u201cBeim Start automatisch auf Update "
    "prüfen\u201c aktiviert.";

}  // namespace brisolo::update_texts
