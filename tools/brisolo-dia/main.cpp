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
#include "brisolo-dia/deck_thumbnail.h"
#include "brisolo-dia/dia_texts.h"
#include "brisolo-dia/picture_fit.h"
#include "brisolo-dia/zip_inventory.h"
#include "deck/deck_audit.h"
#include "deck/printable_name.h"

using namespace brisolo;

namespace {

// Exit codes, as the help text promises them: kFindings for faults in the content of a table or
// deck, kUsage for a wrong call and also for files that cannot be read or written.
constexpr int kOk = 0, kFindings = 1, kUsage = 2;

void Out(const QString& text) {
    // fputs takes the text as it is, so a percent sign in a file name is not read as a format.
    std::fputs(text.toLocal8Bit().constData(), stdout);
    std::fputc('\n', stdout);
}
// Messages go to stderr, which keeps them out of a listing redirected from stdout.
void Err(const QString& text) {
    std::fputs(("brisolo-dia: " + text).toLocal8Bit().constData(), stderr);
    std::fputc('\n', stderr);
}
// Every name the tool prints comes from a file or an archive, so none reaches the terminal raw.
QString Q(const std::string& s) { return QString::fromStdString(PrintableName(s)); }

int Usage(const QString& why) {
    Err(why);
    Err(QString::fromUtf8(dia_texts::kUsageLine));
    return kUsage;
}

// The line the main window would show for this deck after loading it.
QString StatusLine(const QString& deckName, const KindCounts& c) {
    QString s = QString::fromUtf8(dia_texts::kDeckHolds).arg(deckName);
    if (c.questions > 0) s += QString::fromUtf8(dia_texts::kQuestions).arg(c.questions);
    if (c.answers > 0) s += QString::fromUtf8(dia_texts::kAnswers).arg(c.answers);
    if (c.combined > 0) s += QString::fromUtf8(dia_texts::kCombinations).arg(c.combined);
    return s;
}

// Pictures larger than a standard screen, which the show cuts at its edges, and pictures that
// only their EXIF tag puts upright: the show honours it, but not every viewer does.
void AddPictureFindings(DeckAudit& audit, const std::map<std::string, PictureFacts>& facts) {
    bool large = false, turned = false;
    for (const auto& [name, f] : facts) {
        if (f.orientation != 1) {
            turned = true;
            audit.findings.push_back({Severity::Note, name,
                                      QString::fromUtf8(dia_texts::kTurnedByTag)
                                          .arg(f.orientation)
                                          .arg(QString::fromUtf8(dia_texts::kTurn[f.orientation]))
                                          .toStdString()});
        }
        if (f.upright.width() <= kScreenWidth && f.upright.height() <= kScreenHeight) continue;
        large = true;
        audit.findings.push_back({Severity::Warning, name,
                                  QString::fromUtf8(dia_texts::kTooLarge)
                                      .arg(f.upright.width())
                                      .arg(f.upright.height())
                                      .arg(kScreenWidth)
                                      .arg(kScreenHeight)
                                      .toStdString()});
    }
    if (large || turned)
        audit.findings.push_back({Severity::Note, "",
                                  QString::fromUtf8(large && turned ? dia_texts::kPackFittedUpright
                                                    : large         ? dia_texts::kPackFitted
                                                                    : dia_texts::kPackUpright)
                                      .arg(kScreenWidth)
                                      .arg(kScreenHeight)
                                      .toStdString()});
}

// A long make on a terminal: cards done of all and the time left, redrawn on one line.
class TerminalProgress {
  public:
    // The clock runs from construction, so the object has to be made right before the work starts
    // or the estimate comes out too long. Copies keep the start time.
    TerminalProgress() { clock_.start(); }
    // Asks about stderr, where the line is drawn: redirecting stdout keeps the display, while a
    // log of stderr stays free of redraws.
    static bool Wanted() { return ::isatty(STDERR_FILENO) == 1; }

    void operator()(size_t done, size_t total) {
        const qint64 ms = clock_.elapsed();
        if (done < total && ms - lastDrawn_ < 200) return;
        lastDrawn_ = ms;
        QString line = QString::fromUtf8(dia_texts::kCardsDone).arg(done).arg(total);
        if (done < total && done > 0)
            line += QString::fromUtf8(dia_texts::kTimeLeft) +
                    Duration(ms * qint64(total - done) / qint64(done));
        line += QStringLiteral("\x1b[K");  // the rest of a longer previous line goes
        if (done == total) line += '\n';
        std::fputs(line.toLocal8Bit().constData(), stderr);
        std::fflush(stderr);
    }

  private:
    static QString Duration(qint64 ms) {
        // Rounds up, so a remainder of 1 ms still shows 1 s. 61001 ms become 62 s and print as
        // "1:02 min", the seconds padded to two digits.
        const qint64 s = (ms + 999) / 1000;
        if (s < 60) return QStringLiteral("%1 s").arg(s);
        return QStringLiteral("%1:%2 min").arg(s / 60).arg(s % 60, 2, 10, QLatin1Char('0'));
    }

    QElapsedTimer clock_;
    // Far enough below zero that the first call draws even if it comes right after the start.
    qint64 lastDrawn_ = -1000;
};

int PrintFindings(const DeckAudit& audit) {
    int errors = 0, warnings = 0;
    for (const Finding& f : audit.findings) {
        const char* label = f.severity == Severity::Error     ? dia_texts::kErrorLabel
                            : f.severity == Severity::Warning ? dia_texts::kWarningLabel
                                                              : dia_texts::kNoteLabel;
        errors += f.severity == Severity::Error;
        warnings += f.severity == Severity::Warning;
        Out(QStringLiteral("  %1  %2%3")
                .arg(QLatin1String(label), f.name.empty() ? QString() : Q(f.name) + ": ",
                     Q(f.text)));
    }
    Out(QString::fromUtf8(dia_texts::kResult).arg(errors).arg(warnings));
    return errors;
}

void PrintCards(const QString& deckName, const DeckAudit& audit) {
    Out(QString::fromUtf8(dia_texts::kInventory)
            .arg(audit.pictures.size())
            .arg(audit.sounds.size())
            .arg(audit.cards.size()));
    Out(QString::fromUtf8(dia_texts::kProgramSays) + (audit.pictures.empty()
                                                          ? QString::fromUtf8(dia_texts::kEmptyDeck)
                                                          : StatusLine(deckName, audit.counts)));
    if (!audit.cards.empty()) Out(QString::fromUtf8(dia_texts::kCardsInOrder));
    for (const CardParts& card : audit.cards) {
        auto part = [](const std::string& name, const char* word) {
            return QString::fromUtf8(name.empty() ? "-" : word).leftJustified(11);
        };
        QString line = QStringLiteral("  %1  %2%3%4")
                           .arg(Q(card.key), part(card.question, dia_texts::kQuestionColumn),
                                part(card.answer, dia_texts::kAnswerColumn),
                                part(card.combined, dia_texts::kCombinedColumn));
        QStringList sounds;
        for (const auto& s : card.questionSounds)
            sounds << QString::fromUtf8(dia_texts::kQuestionSound) + QFileInfo(Q(s)).suffix();
        for (const auto& s : card.answerSounds)
            sounds << QString::fromUtf8(dia_texts::kAnswerSound) + QFileInfo(Q(s)).suffix();
        if (!sounds.isEmpty())
            line += QString::fromUtf8(dia_texts::kSounds) + sounds.join(QStringLiteral(", "));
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
            Out(QString::fromUtf8(dia_texts::kDeckRefused).arg(deckName, error));
            return kFindings;
        }
        if (entries.empty()) {
            Out(QString::fromUtf8(dia_texts::kDeckEmpty).arg(deckName));
            return kFindings;
        }
    } else {
        Err(QString::fromUtf8(dia_texts::kMissing).arg(target));
        return kUsage;
    }
    DeckAudit audit = AuditDeck(entries);
    AddPictureFindings(audit, info.isDir() ? FolderPictureFacts(target, audit.pictures)
                                           : ArchivePictureFacts(target, audit.pictures));
    Out(QString::fromUtf8(dia_texts::kDeckHeading).arg(deckName));
    PrintCards(deckName, audit);
    return PrintFindings(audit) > 0 ? kFindings : kOk;
}

int Pack(const QString& folder, const QString& out, bool anyway, const QSize& fit) {
    if (!QFileInfo(folder).isDir()) {
        Err(QString::fromUtf8(dia_texts::kNotAFolder).arg(folder));
        return kUsage;
    }
    const DeckAudit audit = AuditDeck(ListFolderEntries(folder));
    const bool refused = PrintFindings(audit) > 0 && !anyway;
    if (refused) {
        Err(QString::fromUtf8(dia_texts::kNothingWritten));
        return kFindings;
    }
    QString error;
    FitCounts fitted;
    if (!PackFolder(folder, audit, out, error, fit, &fitted)) {
        Err(error);
        return kUsage;
    }
    if (fit.isValid()) {
        Out(QString::fromUtf8(dia_texts::kScaledDown)
                .arg(fit.width())
                .arg(fit.height())
                .arg(fitted.scaled));
        Out(QString::fromUtf8(dia_texts::kTurnedUpright).arg(fitted.turned));
    }
    Out(QString::fromUtf8(dia_texts::kWritten).arg(out) +
        StatusLine(QFileInfo(out).fileName(), audit.counts));
    return kOk;
}

int Make(const QString& tablePath, const QString& out, int jobs) {
    QFile file(tablePath);
    if (!file.open(QIODevice::ReadOnly)) {
        Err(QString::fromUtf8(dia_texts::kNotReadable).arg(tablePath, file.errorString()));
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
    Out(QString::fromUtf8(dia_texts::kWritten).arg(out) +
        StatusLine(QFileInfo(out).fileName(), counts));
    return kOk;
}

}  // namespace

int main(int argc, char** argv) {
    // The tool never opens a window, so it needs no display (build machines have none).
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QStringList args = app.arguments();
    args.removeFirst();

    if (args.isEmpty()) return Usage(QString::fromUtf8(dia_texts::kNoCommand));
    const QString command = args.takeFirst();
    if (command == QLatin1String("--help") || command == QLatin1String("-h") ||
        command == QLatin1String("hilfe")) {
        std::fputs(dia_texts::kHelp, stdout);
        return kOk;
    }

    bool anyway = false;
    QSize fit;
    int jobs = int(std::clamp(std::thread::hardware_concurrency(), 1u, 8u));
    int thumbnailSize = 256;
    QStringList plain;
    for (int i = 0; i < args.size(); ++i) {
        if (args[i] == QLatin1String("-s") && command == QLatin1String("thumbnail")) {
            bool ok = false;
            thumbnailSize = i + 1 < args.size() ? args[++i].toInt(&ok) : 0;
            if (!ok || thumbnailSize < 1 || thumbnailSize > 4096)
                return Usage(QString::fromUtf8(dia_texts::kSizeNeedsNumber));
        } else if (args[i] == QLatin1String("--trotzdem") && command == QLatin1String("pack")) {
            anyway = true;
        } else if (args[i] == QLatin1String("--fit") && command == QLatin1String("pack")) {
            fit = i + 1 < args.size() ? ParseFitSize(args[++i]) : QSize();
            if (!fit.isValid()) return Usage(QString::fromUtf8(dia_texts::kFitNeedsSize));
        } else if (args[i] == QLatin1String("--jobs") && command == QLatin1String("make")) {
            bool ok = false;
            jobs = i + 1 < args.size() ? args[++i].toInt(&ok) : 0;
            if (!ok || jobs < 1) return Usage(QString::fromUtf8(dia_texts::kJobsNeedsNumber));
        } else if (args[i].startsWith(QLatin1String("--"))) {
            return Usage(QString::fromUtf8(dia_texts::kUnknownOption).arg(args[i]));
        } else {
            plain << args[i];
        }
    }

    if (command == QLatin1String("check")) {
        if (plain.size() != 1) return Usage(QString::fromUtf8(dia_texts::kCheckNeedsDeck));
        return Check(plain[0]);
    }
    if (command == QLatin1String("pack")) {
        if (plain.size() != 2) return Usage(QString::fromUtf8(dia_texts::kPackNeedsFolder));
        return Pack(plain[0], plain[1], anyway, fit);
    }
    if (command == QLatin1String("make")) {
        if (plain.size() != 2) return Usage(QString::fromUtf8(dia_texts::kMakeNeedsTable));
        return Make(plain[0], plain[1], jobs);
    }
    if (command == QLatin1String("thumbnail")) {
        if (plain.size() != 2) return Usage(QString::fromUtf8(dia_texts::kThumbnailNeedsDeck));
        QString error;
        if (WriteDeckThumbnail(plain[0], thumbnailSize, plain[1], error)) return kOk;
        Err(error);
        return kFindings;
    }
    return Usage(QString::fromUtf8(dia_texts::kUnknownCommand).arg(command));
}
