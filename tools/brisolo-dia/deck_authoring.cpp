#include "brisolo-dia/deck_authoring.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <array>
#include <atomic>
#include <map>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "brisolo-dia/card_renderer.h"
#include "brisolo-dia/dia_texts.h"
#include "brisolo-dia/picture_fit.h"
#include "brisolo-dia/zip_writer.h"

namespace brisolo {

namespace {

bool ReadWhole(const QString& path, QByteArray& data, QString& error) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        error = QString::fromUtf8(dia_texts::kNotReadable).arg(path, f.errorString());
        return false;
    }
    data = f.readAll();
    return true;
}

// A table's sound for one side, stored under the card's part name with a lower-case ending.
bool AddSound(std::map<std::string, QByteArray>& files, const std::string& source,
              const std::string& stem, const QString& tableFolder, int line, QString& error) {
    if (source.empty()) return true;
    const QString path = QDir(tableFolder).filePath(QString::fromStdString(source));
    const QString ending = QFileInfo(path).suffix().toLower();
    if (ending != QLatin1String("wav") && ending != QLatin1String("mp3")) {
        error =
            QString::fromUtf8(dia_texts::kNotASound).arg(line).arg(QString::fromStdString(source));
        return false;
    }
    QByteArray data;
    if (!ReadWhole(path, data, error)) {
        error = QString::fromUtf8(dia_texts::kOnLine).arg(line).arg(error);
        return false;
    }
    files[stem + "." + ending.toStdString()] = data;
    return true;
}

struct Member {
    std::string name;
    QByteArray data;
    QDateTime modified;
};

bool WriteDeck(const QString& outPath, const std::vector<Member>& files, QString& error) {
    ZipWriter zip(outPath);
    for (const auto& [name, data, modified] : files) {
        if (!zip.AddFile(QString::fromStdString(name), data, modified)) {
            error = QString::fromUtf8(dia_texts::kNotWritable).arg(outPath, zip.ErrorText());
            return false;
        }
    }
    if (!zip.Finish()) {
        error = QString::fromUtf8(dia_texts::kNotWritable).arg(outPath, zip.ErrorText());
        return false;
    }
    return true;
}

}  // namespace

uint32_t CardSeed(const CardText& card) {
    uint32_t h = 2166136261u;  // FNV-1a
    // The line break between the texts keeps "ab" + "c" apart from "a" + "bc". The unsigned char
    // matters: a signed one would extend the sign of UTF-8 bytes above 127 and change the seed.
    // Sounds are left out, so swapping one keeps the wall.
    for (unsigned char c : card.opening + '\n' + card.twist) h = (h ^ c) * 16777619u;
    return h;
}

bool MakeDeck(const CardTable& table, const QString& tableFolder, const QString& outPath, int jobs,
              QString& error, const QDateTime& stamp, const CardProgress& progress) {
    if (table.cards.empty()) {
        error = QString::fromUtf8(dia_texts::kNoCards);
        return false;
    }
    std::map<std::string, QByteArray> sounds;
    for (size_t i = 0; i < table.cards.size(); ++i) {
        const CardText& card = table.cards[i];
        const std::string key = CardKeyForNumber(int(i) + 1);
        if (!AddSound(sounds, card.questionSound, key + std::string(kQuestionSuffix), tableFolder,
                      card.line, error) ||
            !AddSound(sounds, card.answerSound, key + std::string(kAnswerSuffix), tableFolder,
                      card.line, error))
            return false;
    }

    std::vector<std::array<QByteArray, 3>> pictures(table.cards.size());
    std::atomic<size_t> next{0};
    std::mutex progressLock;
    size_t done = 0;
    auto work = [&] {
        for (size_t i; (i = next.fetch_add(1)) < table.cards.size();) {
            const CardText& card = table.cards[i];
            const CardPictures pics =
                RenderCardPictures(QString::fromStdString(card.opening),
                                   QString::fromStdString(card.twist), CardSeed(card));
            pictures[i] = {EncodeJpeg(pics.question), EncodeJpeg(pics.answer),
                           EncodeJpeg(pics.combined)};
            if (progress) {
                const std::lock_guard<std::mutex> lock(progressLock);
                progress(++done, table.cards.size());
            }
        }
    };
    const size_t threads = std::min(table.cards.size(), size_t(std::max(1, jobs)));
    std::vector<std::thread> pool;
    for (size_t t = 1; t < threads; ++t) pool.emplace_back(work);
    work();
    for (auto& t : pool) t.join();

    std::vector<Member> files;
    for (size_t i = 0; i < pictures.size(); ++i) {
        const std::string key = CardKeyForNumber(int(i) + 1);
        const std::array<std::string_view, 3> suffixes = {kQuestionSuffix, kAnswerSuffix,
                                                          kCombinedSuffix};
        for (size_t k = 0; k < 3; ++k) {
            if (pictures[i][k].isEmpty()) {
                error =
                    QString::fromUtf8(dia_texts::kJpegNotSaved).arg(QString::fromStdString(key));
                return false;
            }
            files.push_back({key + std::string(suffixes[k]) + ".jpg", pictures[i][k], stamp});
        }
    }
    for (auto& [name, data] : sounds) files.push_back({name, data, stamp});
    std::sort(files.begin(), files.end(),
              [](const Member& a, const Member& b) { return FileNameLess(a.name, b.name); });
    return WriteDeck(outPath, files, error);
}

bool PackFolder(const QString& folder, const DeckAudit& audit, const QString& outPath,
                QString& error, const QSize& fit, FitCounts* fitted) {
    const std::set<std::string> pictures(audit.pictures.begin(), audit.pictures.end());
    std::vector<Member> files;
    FitCounts counts;
    for (const std::string& name : audit.Usable()) {
        const QString path = QDir(folder).filePath(QString::fromStdString(name));
        QByteArray data;
        if (!ReadWhole(path, data, error)) return false;
        if (fit.isValid() && pictures.count(name)) {
            FitOutcome outcome;
            data = FitPicture(data, fit, outcome);
            counts.scaled += outcome.scaled;
            counts.turned += outcome.turned;
        }
        files.push_back({name, data, QFileInfo(path).lastModified()});
    }
    if (fitted) *fitted = counts;
    if (files.empty()) {
        error = QString::fromUtf8(dia_texts::kNothingUsable);
        return false;
    }
    return WriteDeck(outPath, files, error);
}

}  // namespace brisolo
