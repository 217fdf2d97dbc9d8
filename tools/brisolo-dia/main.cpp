// brisolo-dia: the deck author's tool. It judges names with the program's own rules, so what
// it accepts is what the program counts, sorts and finds.
#include <unistd.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QStringList>
#include <algorithm>
#include <cstdio>
#include <thread>

#include "brisolo-dia/card_table.h"
#include "brisolo-dia/deck_authoring.h"
#include "brisolo-dia/picture_fit.h"
#include "brisolo-dia/zip_inventory.h"
#include "deck/deck_audit.h"
#include "deck/printable_name.h"

using namespace brisolo;

namespace {

constexpr int kOk = 0, kFindings = 1, kUsage = 2;

const char* const kHelp = R"(brisolo-dia - Diaserien (.dia) für Brisolo erstellen und prüfen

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

void Out(const QString& text) {
    std::fputs(text.toLocal8Bit().constData(), stdout);
    std::fputc('\n', stdout);
}
void Err(const QString& text) {
    std::fputs(("brisolo-dia: " + text).toLocal8Bit().constData(), stderr);
    std::fputc('\n', stderr);
}
// Every name the tool prints comes from a file or an archive, so none reaches the terminal raw.
QString Q(const std::string& s) { return QString::fromStdString(PrintableName(s)); }

int Usage(const QString& why) {
    Err(why);
    Err(QStringLiteral("Aufruf: brisolo-dia make|pack|check ... (Hilfe: brisolo-dia --help)"));
    return kUsage;
}

// The line the main window would show for this deck after loading it.
QString StatusLine(const QString& deckName, const KindCounts& c) {
    QString s = QStringLiteral(" Diaserie %1 enthält ").arg(deckName);
    if (c.questions > 0) s += QStringLiteral("%1 Fragen").arg(c.questions);
    if (c.answers > 0) s += QStringLiteral(", %1 Antworten").arg(c.answers);
    if (c.combined > 0) s += QStringLiteral(", %1 Frage-Antwort-Kombinationen").arg(c.combined);
    return s;
}

// What the EXIF orientation does to the stored picture before it is shown, 2 to 8.
const char* const kTurnWords[9] = {
    "",
    "",
    "waagrecht gespiegelt",
    "um 180° gedreht",
    "senkrecht gespiegelt",
    "waagrecht gespiegelt und um 90° gegen den Uhrzeigersinn gedreht",
    "um 90° im Uhrzeigersinn gedreht",
    "waagrecht gespiegelt und um 90° im Uhrzeigersinn gedreht",
    "um 90° gegen den Uhrzeigersinn gedreht"};

// Pictures larger than a standard screen, which the show cuts at its edges, and pictures that
// only their EXIF tag puts upright: the show honours it, but not every viewer does.
void AddPictureFindings(DeckAudit& audit, const std::map<std::string, PictureFacts>& facts) {
    bool large = false, turned = false;
    for (const auto& [name, f] : facts) {
        if (f.orientation != 1) {
            turned = true;
            audit.findings.push_back(
                {Severity::Note, name,
                 QStringLiteral("EXIF-Ausrichtung %1: Brisolo zeigt das Bild %2; wer die Angabe "
                                "nicht kennt, zeigt es, wie es gespeichert ist.")
                     .arg(f.orientation)
                     .arg(QString::fromUtf8(kTurnWords[f.orientation]))
                     .toStdString()});
        }
        if (f.upright.width() <= kScreenWidth && f.upright.height() <= kScreenHeight) continue;
        large = true;
        audit.findings.push_back(
            {Severity::Warning, name,
             QStringLiteral("%1 x %2 Punkte, größer als %3 x %4: die Vorführung schneidet das "
                            "Bild an den Bildschirmrändern ab.")
                 .arg(f.upright.width())
                 .arg(f.upright.height())
                 .arg(kScreenWidth)
                 .arg(kScreenHeight)
                 .toStdString()});
    }
    if (large || turned)
        audit.findings.push_back(
            {Severity::Note, "",
             QStringLiteral("%1 packen: brisolo-dia pack --fit %2x%3 ORDNER AUSGABE.dia")
                 .arg(large && turned ? QStringLiteral("Verkleinert und aufrecht gespeichert")
                      : large         ? QStringLiteral("Verkleinert")
                                      : QStringLiteral("Aufrecht gespeichert"))
                 .arg(kScreenWidth)
                 .arg(kScreenHeight)
                 .toStdString()});
}

// A long make on a terminal: cards done of all and the time left, redrawn on one line.
class TerminalProgress {
  public:
    TerminalProgress() { clock_.start(); }
    static bool Wanted() { return ::isatty(STDERR_FILENO) == 1; }

    void operator()(size_t done, size_t total) {
        const qint64 ms = clock_.elapsed();
        if (done < total && ms - lastDrawn_ < 200) return;
        lastDrawn_ = ms;
        QString line = QStringLiteral("\rKarten: %1 von %2 fertig").arg(done).arg(total);
        if (done < total && done > 0)
            line +=
                QStringLiteral(", noch etwa ") + Duration(ms * qint64(total - done) / qint64(done));
        line += QStringLiteral("\x1b[K");  // the rest of a longer previous line goes
        if (done == total) line += '\n';
        std::fputs(line.toLocal8Bit().constData(), stderr);
        std::fflush(stderr);
    }

  private:
    static QString Duration(qint64 ms) {
        const qint64 s = (ms + 999) / 1000;
        if (s < 60) return QStringLiteral("%1 s").arg(s);
        return QStringLiteral("%1:%2 min").arg(s / 60).arg(s % 60, 2, 10, QLatin1Char('0'));
    }

    QElapsedTimer clock_;
    qint64 lastDrawn_ = -1000;
};

int PrintFindings(const DeckAudit& audit) {
    int errors = 0, warnings = 0;
    for (const Finding& f : audit.findings) {
        const char* label = f.severity == Severity::Error     ? "FEHLER "
                            : f.severity == Severity::Warning ? "WARNUNG"
                                                              : "HINWEIS";
        errors += f.severity == Severity::Error;
        warnings += f.severity == Severity::Warning;
        Out(QStringLiteral("  %1  %2%3")
                .arg(QLatin1String(label), f.name.empty() ? QString() : Q(f.name) + ": ",
                     Q(f.text)));
    }
    Out(QStringLiteral("Ergebnis: %1 Fehler, %2 Warnungen.").arg(errors).arg(warnings));
    return errors;
}

void PrintCards(const QString& deckName, const DeckAudit& audit) {
    Out(QStringLiteral("Bilder: %1, Töne: %2, Karten: %3")
            .arg(audit.pictures.size())
            .arg(audit.sounds.size())
            .arg(audit.cards.size()));
    Out(QStringLiteral("Brisolo meldet:") + (audit.pictures.empty()
                                                 ? QStringLiteral(" keine Voxtrel-Dias geladen")
                                                 : StatusLine(deckName, audit.counts)));
    if (!audit.cards.empty()) Out(QStringLiteral("Karten in der Reihenfolge der Vorführung:"));
    for (const CardParts& card : audit.cards) {
        auto part = [](const std::string& name, const char* word) {
            return QString::fromUtf8(name.empty() ? "-" : word).leftJustified(11);
        };
        QString line = QStringLiteral("  %1  %2%3%4")
                           .arg(Q(card.key), part(card.question, "Frage"),
                                part(card.answer, "Antwort"), part(card.combined, "Beidseitig"));
        QStringList sounds;
        for (const auto& s : card.questionSounds)
            sounds << QStringLiteral("Frage ") + QFileInfo(Q(s)).suffix();
        for (const auto& s : card.answerSounds)
            sounds << QStringLiteral("Antwort ") + QFileInfo(Q(s)).suffix();
        if (!sounds.isEmpty()) line += QStringLiteral("Ton: ") + sounds.join(QStringLiteral(", "));
        Out(line.trimmed().prepend(QStringLiteral("  ")));
    }
}

int Check(const QString& target) {
    const QFileInfo info(target);
    const QString deckName = Q(info.fileName().toStdString());
    std::vector<DeckEntry> entries;
    if (info.isDir()) {
        entries = ListFolderEntries(target);
    } else if (info.isFile()) {
        QString error;
        if (!ReadZipInventory(target, entries, error)) {
            Out(QStringLiteral("  FEHLER   %1: %2. Brisolo lädt diese Diaserie nicht.")
                    .arg(deckName, error));
            return kFindings;
        }
        if (entries.empty()) {
            Out(QStringLiteral("Diaserie %1 ist leer: Brisolo lädt sie als Diaserie ohne Bilder.")
                    .arg(deckName));
            return kFindings;
        }
    } else {
        Err(QStringLiteral("%1 gibt es nicht.").arg(target));
        return kUsage;
    }
    DeckAudit audit = AuditDeck(entries);
    AddPictureFindings(audit, info.isDir() ? FolderPictureFacts(target, audit.pictures)
                                           : ArchivePictureFacts(target, audit.pictures));
    Out(QStringLiteral("Diaserie %1").arg(deckName));
    PrintCards(deckName, audit);
    return PrintFindings(audit) > 0 ? kFindings : kOk;
}

int Pack(const QString& folder, const QString& out, bool anyway, const QSize& fit) {
    if (!QFileInfo(folder).isDir()) {
        Err(QStringLiteral("%1 ist kein Ordner.").arg(folder));
        return kUsage;
    }
    const DeckAudit audit = AuditDeck(ListFolderEntries(folder));
    const bool refused = PrintFindings(audit) > 0 && !anyway;
    if (refused) {
        Err(QStringLiteral("Nichts geschrieben: erst die Fehler beheben (oder --trotzdem)."));
        return kFindings;
    }
    QString error;
    FitCounts fitted;
    if (!PackFolder(folder, audit, out, error, fit, &fitted)) {
        Err(error);
        return kUsage;
    }
    if (fit.isValid()) {
        Out(QStringLiteral("Bilder verkleinert auf höchstens %1 x %2 Punkte: %3")
                .arg(fit.width())
                .arg(fit.height())
                .arg(fitted.scaled));
        Out(QStringLiteral("Bilder nach ihrer EXIF-Ausrichtung aufrecht gedreht: %1")
                .arg(fitted.turned));
    }
    Out(QStringLiteral("%1 geschrieben:").arg(out) +
        StatusLine(QFileInfo(out).fileName(), audit.counts));
    return kOk;
}

int Make(const QString& tablePath, const QString& out, int jobs) {
    QFile file(tablePath);
    if (!file.open(QIODevice::ReadOnly)) {
        Err(QStringLiteral("%1 lässt sich nicht lesen: %2").arg(tablePath, file.errorString()));
        return kUsage;
    }
    const QByteArray text = file.readAll();
    const CardTable table = ParseCardTable(std::string_view(text.constData(), size_t(text.size())));
    for (const std::string& e : table.errors) Err(QFileInfo(tablePath).fileName() + ", " + Q(e));
    if (!table.errors.empty()) return kFindings;
    QString error;
    CardProgress progress;
    if (TerminalProgress::Wanted()) progress = TerminalProgress();
    if (!MakeDeck(table, QFileInfo(tablePath).absolutePath(), out, jobs, error,
                  QFileInfo(tablePath).lastModified(), progress)) {
        Err(error);
        return table.cards.empty() ? kFindings : kUsage;
    }
    const KindCounts counts{int32_t(table.cards.size()), int32_t(table.cards.size()),
                            int32_t(table.cards.size())};
    Out(QStringLiteral("%1 geschrieben:").arg(out) + StatusLine(QFileInfo(out).fileName(), counts));
    return kOk;
}

}  // namespace

int main(int argc, char** argv) {
    // The tool never opens a window, so it needs no display (build machines have none).
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QStringList args = app.arguments();
    args.removeFirst();

    if (args.isEmpty()) return Usage(QStringLiteral("Es fehlt der Befehl."));
    const QString command = args.takeFirst();
    if (command == QLatin1String("--help") || command == QLatin1String("-h") ||
        command == QLatin1String("hilfe")) {
        std::fputs(kHelp, stdout);
        return kOk;
    }

    bool anyway = false;
    QSize fit;
    int jobs = int(std::clamp(std::thread::hardware_concurrency(), 1u, 8u));
    QStringList plain;
    for (int i = 0; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--trotzdem") && command == QLatin1String("pack")) {
            anyway = true;
        } else if (args[i] == QLatin1String("--fit") && command == QLatin1String("pack")) {
            fit = i + 1 < args.size() ? ParseFitSize(args[++i]) : QSize();
            if (!fit.isValid())
                return Usage(QStringLiteral("--fit braucht BREITExHÖHE, etwa 1920x1080."));
        } else if (args[i] == QLatin1String("--jobs") && command == QLatin1String("make")) {
            bool ok = false;
            jobs = i + 1 < args.size() ? args[++i].toInt(&ok) : 0;
            if (!ok || jobs < 1) return Usage(QStringLiteral("--jobs braucht eine Zahl ab 1."));
        } else if (args[i].startsWith(QLatin1String("--"))) {
            return Usage(QStringLiteral("Unbekannte Angabe %1.").arg(args[i]));
        } else {
            plain << args[i];
        }
    }

    if (command == QLatin1String("check")) {
        if (plain.size() != 1) return Usage(QStringLiteral("check braucht genau eine Diaserie."));
        return Check(plain[0]);
    }
    if (command == QLatin1String("pack")) {
        if (plain.size() != 2) return Usage(QStringLiteral("pack braucht ORDNER und AUSGABE.dia."));
        return Pack(plain[0], plain[1], anyway, fit);
    }
    if (command == QLatin1String("make")) {
        if (plain.size() != 2)
            return Usage(QStringLiteral("make braucht TABELLE und AUSGABE.dia."));
        return Make(plain[0], plain[1], jobs);
    }
    return Usage(QStringLiteral("Unbekannter Befehl %1.").arg(command));
}
