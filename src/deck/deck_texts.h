#pragma once

#include <string>
#include <string_view>

// Every text the deck room shows a user or an author, whole sentences in one place; the
// functions only fill in names and figures.
namespace brisolo::deck_texts {

inline std::string Quoted(std::string_view s) { return "„" + std::string(s) + "“"; }

// Loading a deck.
inline constexpr const char* kApplicationTitle = "Brisolo";
inline constexpr const char* kInvalidArchive = "Ungültiges Zip-File!";
// Followed by the path that was given.
inline constexpr const char* kDeckNotFound = "Die Datei wurde nicht gefunden:\n";
inline std::string ByteUnitBytes(const std::string& figure) { return figure + " Bytes"; }
inline std::string ByteUnitKb(const std::string& figure) { return figure + " KB"; }
inline std::string ByteUnitMb(const std::string& figure) { return figure + " MB"; }
inline std::string ByteUnitGb(const std::string& figure) { return figure + " GB"; }
inline std::string FilesTakeMoreThanFree(const std::string& available, const std::string& needed) {
    return "Nicht genug freier Speicherplatz für die Diaserie: Ihre Dateien belegen "
           "mehr als die " +
           available + ", die frei waren (ihre Daten allein: " + needed + ").";
}
inline std::string TooManyFilesForTheDrive(const std::string& available) {
    return "Die Diaserie hat zu viele Dateien für das Laufwerk: Es nimmt keine weiteren Dateien "
           "auf, obwohl noch " +
           available + " frei sind.";
}
inline std::string NeedsMoreThanFree(const std::string& needed, const std::string& available) {
    return "Nicht genug freier Speicherplatz für die Diaserie: Sie braucht " + needed +
           ", frei sind nur " + available + ".";
}
inline std::string NameClash(const std::string& quotedName) {
    return "Die Diaserie lässt sich nicht entpacken: Der Name " + quotedName +
           " kommt mehrfach vor oder ist zugleich Datei und Ordner.";
}
inline std::string NameTooLong(const std::string& quotedName) {
    return "Die Diaserie lässt sich nicht entpacken: Der Name " + quotedName +
           " ist für das Dateisystem zu lang.";
}
inline std::string NotSaved(const std::string& reason) {
    return "Die Diaserie konnte nicht gespeichert werden: " +
           (reason.empty() ? std::string("unbekannter Fehler") : reason) + ".";
}
inline std::string LibraryMissing(const std::string& soname) {
    return "Die Diaserie lässt sich nicht öffnen: Die Programmbibliothek " + Quoted(soname) +
           " fehlt oder lässt sich nicht laden.";
}
inline std::string FolderNotMade(const std::string& folder) {
    return "Der Ordner " + folder + " lässt sich nicht anlegen";
}
inline constexpr const char* kNoStagingFolder =
    "Im Ordner der Diaserien lässt sich kein Arbeitsordner anlegen";
inline constexpr const char* kNotSwapped =
    "Die neue Diaserie lässt sich nicht an ihren Platz bringen";

// The status lines of the main window.
inline constexpr const char* kEmptyDeckStatus = "keine Voxtrel-Dias geladen";
inline std::string DeckHolds(const std::string& lastFileName) {
    return " Diaserie " + lastFileName + " enthält ";
}
inline std::string Questions(int n) { return std::to_string(n) + " Fragen"; }
inline std::string Answers(int n) { return ", " + std::to_string(n) + " Antworten"; }
inline std::string Combinations(int n) {
    return ", " + std::to_string(n) + " Frage-Antwort-Kombinationen";
}
inline std::string Position(int current, int last) {
    return std::to_string(current) + " von " + std::to_string(last);
}
inline std::string QuestionShown(const std::string& position) {
    return " Frage wird gezeigt: " + position;
}
inline std::string AnswerShown(const std::string& position) {
    return "Antwort wird gezeigt: " + position;
}
inline std::string CombinedShown(const std::string& position) {
    return "Frage-Antwort wird gezeigt: " + position;
}
inline std::string PictureUnreadable(const std::string& position) {
    return "Bild " + position + " ist nicht lesbar";
}

// Why a show cannot start.
inline constexpr const char* kNoDeckLoaded = "Es ist keine *.dia-Datei geladen";
inline constexpr const char* kNoQuestionPictures = "Es sind keine Frage-Grafiken vorhanden";
inline constexpr const char* kNoAnswerPictures = "Es sind keine Antwort-Grafiken vorhanden";
inline constexpr const char* kNoCombinedPictures =
    "Es sind keine Frage mit Antwort-Grafiken vorhanden";
inline constexpr const char* kRefusalTitle = "Nicht möglich";

// The audit's findings, as an author reads them.
inline constexpr const char* kQuestionKind = "Frage";
inline constexpr const char* kAnswerKind = "Antwort";
inline constexpr const char* kCombinedKind = "Frage mit Antwort";
inline constexpr const char* kQuestionPicture = "Fragebild";
inline constexpr const char* kAnswerPicture = "Antwortbild";
inline constexpr const char* kCombinedPicture = "Kombinationsbild";
inline constexpr const char* kUnsafePath =
    "Absoluter Pfad oder \"..\" im Namen: das Programm lädt ein solches "
    "Archiv überhaupt nicht.";
inline constexpr const char* kNotPlainFile =
    "Keine gewöhnliche Datei (etwa eine Verknüpfung): das Programm "
    "lädt ein solches Archiv überhaupt nicht.";
inline constexpr const char* kInSubfolder =
    "Liegt in einem Unterordner: nur Dateien direkt im Archiv gehören zu "
    "Karten.";
inline constexpr const char* kHiddenFile = "Versteckte Datei: das Programm sieht sie nicht.";
inline std::string DiffersOnlyInCase(const std::string& other) {
    return "Unterscheidet sich von " + Quoted(other) + " nur in Groß- und Kleinschreibung.";
}
inline constexpr const char* kNeitherPictureNorSound =
    "Weder Bild (.jpg) noch Ton (.wav, .mp3): das Programm beachtet die Datei "
    "nicht.";
inline std::string PictureEndingCase() {
    return "Die Endung muss klein geschrieben " + Quoted(".jpg") +
           " lauten: das Bild wird zwar gezählt, aber nicht als Teil seiner Karte "
           "gefunden.";
}
inline std::string NoMarker() {
    return "Kein Kennwort " + Quoted("Frage") + ", " + Quoted("Antwort") + " oder " +
           Quoted("Beidseitig") + " (Groß- und Kleinschreibung zählt): das Bild wird nie gezeigt.";
}
inline constexpr const char* kOffSchema =
    "Folgt nicht dem Schema SSSSSS__Frage.jpg, SSSSSS_Antwort.jpg, "
    "SSSSSS_Beidseitig.jpg (SSSSSS: die ersten sechs Zeichen, der Schlüssel "
    "der Karte): die anderen Teile der Karte werden nicht gefunden.";
inline constexpr const char* kCountedForSeveral = "Wird für mehrere Arten zugleich gezählt.";
inline std::string AlsoCountedAs(const std::string& kind, const std::string& key,
                                 const std::string& marker) {
    return "Wird auch als " + kind + " gezählt, weil der Schlüssel " + Quoted(key) +
           " das Kennwort " + Quoted(marker) +
           " enthält. Schlüssel dürfen kein Kennwort enthalten.";
}
inline std::string SoundEndingCase() {
    return "Die Endung muss klein geschrieben " + Quoted(".wav") + " oder " + Quoted(".mp3") +
           " lauten: der Ton wird sonst nie abgespielt.";
}
inline constexpr const char* kSoundNeverPlayed =
    "Wird nie abgespielt: Töne heißen SSSSSS__Frage.wav oder "
    "SSSSSS_Antwort.wav (ebenso .mp3), SSSSSS ist der Schlüssel der Karte.";
inline std::string SoundWithoutPicture(const std::string& key) {
    return "Zu diesem Ton gibt es kein Bild mit dem Schlüssel " + Quoted(key) +
           ": er wird nie abgespielt.";
}
inline std::string CardLacks(const std::string& part, const std::string& fileName) {
    return std::string("Der Karte fehlt das ") + part + " " + Quoted(fileName) + ".";
}
inline constexpr const char* kBothSoundForms =
    "Zu diesem Teil gibt es .wav und .mp3: beide erklingen gleichzeitig.";
inline std::string NoPictures() {
    return "Keine Bilder: das Programm meldet " + Quoted(kEmptyDeckStatus) + ".";
}
inline std::string OffWithoutQuestions(const std::string& modes) {
    return "Ohne Fragebilder sind abgeschaltet: " + modes + ".";
}
inline std::string OffWithoutAnswers(const std::string& modes) {
    return "Ohne Antwortbilder sind abgeschaltet: " + modes + ".";
}
inline std::string OffWithoutCombined(const std::string& modes) {
    return "Ohne Kombinationsbilder sind abgeschaltet: " + modes + ".";
}

}  // namespace brisolo::deck_texts
