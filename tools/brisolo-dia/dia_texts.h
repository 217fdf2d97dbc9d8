#pragma once

// Every text brisolo-dia prints, in one place; "%1" and on are filled in with QString::arg.
namespace brisolo::dia_texts {

// Usage and commands.
inline constexpr const char* kHelp =
    R"(brisolo-dia - Diaserien (.dia) für Brisolo erstellen und prüfen

Aufruf:
  brisolo-dia make TABELLE AUSGABE.dia [--jobs N]
      Zeichnet zu jeder Zeile der Tabelle ein Fragebild, ein Antwortbild und ein
      Bild mit beidem (800 x 600 Punkte, JPEG, Schrift auf einer Mauer) und packt
      sie mit den genannten Tönen zur Diaserie. N: so viele Karten zugleich
      (Vorgabe: Zahl der Prozessoren, höchstens 8). Am Terminal zeigt es, wie
      viele Karten fertig sind und wie lange es noch dauert.
  brisolo-dia pack ORDNER AUSGABE.dia [--trotzdem] [--fit BREITExHÖHE]
      Packt die Bilder und Töne eines Ordners zur Diaserie. Vorher prüft es alle
      Namen; bei einem Fehler schreibt es nichts, mit --trotzdem doch.
      Unterordner, versteckte und fremde Dateien kommen nicht mit. Mit --fit
      kommt ein Bild, das größer ist, verkleinert in die Diaserie (Seitenverhältnis
      bleibt), und ein Foto, das erst seine EXIF-Ausrichtung aufrecht stellt,
      gedreht und ohne diese Angabe; die Dateien im Ordner bleiben, wie sie sind.
  brisolo-dia check DIASERIE.dia
  brisolo-dia check ORDNER
      Zeigt die Karten in der Reihenfolge der Vorführung mit ihren Teilen und
      meldet, was Brisolo falsch zählen oder nicht finden würde, Bilder über
      1920 x 1080 Punkte, die die Vorführung am Bildschirmrand abschneidet, und
      Fotos, die ihre EXIF-Ausrichtung dreht.
  brisolo-dia thumbnail [-s GRÖSSE] DIASERIE.dia AUSGABE.png
      Schreibt das Vorschaubild, das ein Dateimanager zur Diaserie zeigt: die
      Frage der ersten Karte (fehlt sie, deren erstes Bild), aufrecht und auf
      höchstens GRÖSSE x GRÖSSE Punkte verkleinert (Vorgabe: 256), als PNG. Es
      liest nur dieses Bild und lehnt ein Archiv ab, das Brisolo wegen seiner
      Namen, Links oder Größen nicht laden würde.
  brisolo-dia --help
      Diese Hilfe.

Die Tabelle (Text in UTF-8, eine Karte je Zeile):
  # Zeilen mit # am Anfang und leere Zeilen zählen nicht.
  Wer das hier liest, | steht zu nah an der Wand.
  Wie klingt ein a? | So. | ton/frage1.wav | ton/antwort1.mp3
  Die Spalten trennt ein senkrechter Strich. Links steht die Frage, rechts die
  Antwort; Spalte 3 und 4 nennen auf Wunsch einen Ton zur Frage und zur Antwort
  (.wav oder .mp3, vom Ordner der Tabelle aus gesucht). In den Texten bricht
  \n die Zeile um, \| schreibt einen senkrechten Strich, \\ einen umgekehrten
  Schrägstrich. Die Karten erhalten der Reihe nach die Schlüssel 000001, 000002 ...

So benennt Brisolo die Teile einer Karte:
  Jede Datei liegt direkt im Archiv, nicht in einem Unterordner. Die ersten
  sechs Zeichen des Namens sind der Schlüssel der Karte (SSSSSS); die Karten
  erscheinen nach Schlüsseln sortiert, darum Nummern mit führenden Nullen.
    SSSSSS__Frage.jpg          Fragebild (zwei Unterstriche)
    SSSSSS_Antwort.jpg         Antwortbild
    SSSSSS_Beidseitig.jpg      Frage mit Antwort auf einem Bild
    SSSSSS__Frage.wav / .mp3   Ton zur Frage
    SSSSSS_Antwort.wav / .mp3  Ton zur Antwort
  Jeder Teil darf fehlen. Endungen klein schreiben: Brisolo zählt 000001__Frage.JPG
  zwar mit, findet es aber nicht als Teil seiner Karte. Der Schlüssel darf weder
  "Frage" noch "Beid" enthalten, sonst zählt das Bild als falsche Art.

Rückgabewert: 0 in Ordnung, 1 Fehler in der Tabelle oder in den Namen,
2 falscher Aufruf oder eine Datei ließ sich nicht lesen oder schreiben.
)";
inline constexpr const char* kUsageLine =
    "Aufruf: brisolo-dia make|pack|check|thumbnail ... (Hilfe: brisolo-dia --help)";
inline constexpr const char* kNoCommand = "Es fehlt der Befehl.";
inline constexpr const char* kFitNeedsSize = "--fit braucht BREITExHÖHE, etwa 1920x1080.";
inline constexpr const char* kJobsNeedsNumber = "--jobs braucht eine Zahl ab 1.";
inline constexpr const char* kUnknownOption = "Unbekannte Angabe %1.";
inline constexpr const char* kCheckNeedsDeck = "check braucht genau eine Diaserie.";
inline constexpr const char* kPackNeedsFolder = "pack braucht ORDNER und AUSGABE.dia.";
inline constexpr const char* kMakeNeedsTable = "make braucht TABELLE und AUSGABE.dia.";
inline constexpr const char* kThumbnailNeedsDeck =
    "thumbnail braucht DIASERIE.dia und AUSGABE.png.";
inline constexpr const char* kSizeNeedsNumber = "-s braucht eine Zahl von 1 bis 4096.";
inline constexpr const char* kUnknownCommand = "Unbekannter Befehl %1.";

// What the program would show.
inline constexpr const char* kDeckHolds = " Diaserie %1 enthält ";
inline constexpr const char* kQuestions = "%1 Fragen";
inline constexpr const char* kAnswers = ", %1 Antworten";
inline constexpr const char* kCombinations = ", %1 Frage-Antwort-Kombinationen";
inline constexpr const char* kProgramSays = "Brisolo meldet:";
inline constexpr const char* kEmptyDeck = " keine Voxtrel-Dias geladen";

// Checking.
inline constexpr const char* kTooLarge =
    "%1 x %2 Punkte, größer als %3 x %4: die Vorführung schneidet das Bild an den "
    "Bildschirmrändern ab.";
inline constexpr const char* kPackFitted =
    "Verkleinert packen: brisolo-dia pack --fit %1x%2 ORDNER AUSGABE.dia";
inline constexpr const char* kPackUpright =
    "Aufrecht gespeichert packen: brisolo-dia pack --fit %1x%2 ORDNER AUSGABE.dia";
inline constexpr const char* kPackFittedUpright =
    "Verkleinert und aufrecht gespeichert packen: brisolo-dia pack --fit %1x%2 ORDNER AUSGABE.dia";
inline constexpr const char* kTurnedByTag =
    "EXIF-Ausrichtung %1: Brisolo zeigt das Bild %2; wer die Angabe nicht kennt, zeigt es, wie "
    "es gespeichert ist.";
// What EXIF orientations 2 to 8 do to the stored picture before it is shown.
inline constexpr const char* kTurn[9] = {
    "",
    "",
    "waagrecht gespiegelt",
    "um 180° gedreht",
    "senkrecht gespiegelt",
    "waagrecht gespiegelt und um 90° gegen den Uhrzeigersinn gedreht",
    "um 90° im Uhrzeigersinn gedreht",
    "waagrecht gespiegelt und um 90° im Uhrzeigersinn gedreht",
    "um 90° gegen den Uhrzeigersinn gedreht"};
inline constexpr const char* kResult = "Ergebnis: %1 Fehler, %2 Warnungen.";
inline constexpr const char* kInventory = "Bilder: %1, Töne: %2, Karten: %3";
inline constexpr const char* kCardsInOrder = "Karten in der Reihenfolge der Vorführung:";
inline constexpr const char* kQuestionSound = "Frage ";
inline constexpr const char* kAnswerSound = "Antwort ";
inline constexpr const char* kSounds = "Ton: ";
inline constexpr const char* kDeckRefused = "  FEHLER   %1: %2. Brisolo lädt diese Diaserie nicht.";
inline constexpr const char* kDeckEmpty =
    "Diaserie %1 ist leer: Brisolo lädt sie als Diaserie ohne Bilder.";
inline constexpr const char* kMissing = "%1 gibt es nicht.";
inline constexpr const char* kDeckHeading = "Diaserie %1";

// Packing and making.
inline constexpr const char* kNotAFolder = "%1 ist kein Ordner.";
inline constexpr const char* kNothingWritten =
    "Nichts geschrieben: erst die Fehler beheben (oder --trotzdem).";
inline constexpr const char* kScaledDown = "Bilder verkleinert auf höchstens %1 x %2 Punkte: %3";
inline constexpr const char* kTurnedUpright =
    "Bilder nach ihrer EXIF-Ausrichtung aufrecht gedreht: %1";
inline constexpr const char* kWritten = "%1 geschrieben:";
inline constexpr const char* kNotReadable = "%1 lässt sich nicht lesen: %2";
inline constexpr const char* kNotWritable = "%1 lässt sich nicht schreiben: %2";
inline constexpr const char* kCardsDone = "\rKarten: %1 von %2 fertig";
inline constexpr const char* kTimeLeft = ", noch etwa ";
inline constexpr const char* kNotASound = "Zeile %1: %2 ist weder .wav noch .mp3.";
inline constexpr const char* kOnLine = "Zeile %1: %2";
inline constexpr const char* kNoCards = "Die Tabelle enthält keine Karte.";
inline constexpr const char* kJpegNotSaved =
    "Das Bild der Karte %1 ließ sich nicht als JPEG speichern.";
inline constexpr const char* kNothingUsable =
    "Im Ordner liegt kein Bild und kein Ton, den das Programm nutzt.";

// The thumbnail.
inline constexpr const char* kThumbnailRefused = "%1: %2. Brisolo lädt diese Diaserie nicht.";
inline constexpr const char* kNoPicture = "%1 enthält kein Bild.";
inline constexpr const char* kPictureUnreadable = "%1: Das Bild %2 lässt sich nicht lesen.";

// Reading a deck.
inline constexpr const char* kNoZip = "kein lesbares ZIP-Archiv";
inline constexpr const char* kArchiveBroken = "das Archiv ist beschädigt";
inline constexpr const char* kMemberBroken = "Mitglied „%1“ ist beschädigt";
inline constexpr const char* kEntryUnsafe =
    "Eintrag „%1“ ist ein Link oder Gerät, hat keinen lesbaren Namen oder führt aus dem Ordner "
    "hinaus";
inline constexpr const char* kTooLargeUnpacked = "entpackt weit größer, als eine Diaserie je wird";
inline constexpr const char* kNameClash =
    "der Name „%1“ kommt mehrfach vor oder ist zugleich Datei und Ordner";
inline constexpr const char* kNameTooLong = "der Name „%1“ ist für das Dateisystem zu lang";

// The finding labels, one width for a tidy column, and the card list's columns.
inline constexpr const char* kErrorLabel = "FEHLER ";
inline constexpr const char* kWarningLabel = "WARNUNG";
inline constexpr const char* kNoteLabel = "HINWEIS";
inline constexpr const char* kQuestionColumn = "Frage";
inline constexpr const char* kAnswerColumn = "Antwort";
inline constexpr const char* kCombinedColumn = "Beidseitig";

// The card table's faults, after "Zeile N: ".
inline constexpr const char* kOnTableLine = "Zeile ";
inline constexpr const char* kUnknownEscapeBefore = "unbekanntes Zeichen nach \\ (";
inline constexpr const char* kUnknownEscapeAfter = "); erlaubt sind \\n, \\| und \\\\.";
inline constexpr const char* kWrongFieldCount =
    "erwartet Frage | Antwort, dahinter wahlweise "
    "| Frageton | Antwortton.";
inline constexpr const char* kEmptyField = "Frage und Antwort dürfen nicht leer sein.";
inline constexpr const char* kTooManyCards =
    "mehr als 999999 Karten passen nicht in sechs "
    "Ziffern.";

}  // namespace brisolo::dia_texts
