#include "brisolo-dia/deck_thumbnail.h"

#include <QByteArray>
#include <QFile>
#include <QImage>
#include <QSaveFile>

#include "brisolo-dia/dia_texts.h"
#include "brisolo-dia/zip_inventory.h"
#include "deck/deck_audit.h"
#include "deck/printable_name.h"
#include "platform/picture_image.h"
#include "platform/zip_archive.h"

namespace brisolo {

namespace {

std::string FirstPicture(const std::vector<DeckEntry>& entries) {
    const DeckAudit audit = AuditDeck(entries);
    if (audit.cards.empty()) return {};
    const CardParts& first = audit.cards.front();
    for (const std::string* name : {&first.question, &first.answer, &first.combined})
        if (!name->empty()) return *name;
    return {};
}

}  // namespace

bool WriteDeckThumbnail(const QString& deckPath, int size, const QString& outPath, QString& error) {
    const QString deckName = QString::fromStdString(PrintableName(deckPath.toStdString()));
    LibarchiveZip zip;
    std::string data;
    std::string chosen;
    const ZipResult result = zip.ReadMember(
        QFile::encodeName(deckPath).toStdString(),
        [&](const std::vector<DeckEntry>& entries) { return chosen = FirstPicture(entries); },
        kMaxThumbnailSourceBytes, data);
    if (result.verdict != ZipVerdict::Ok) {
        error = QString::fromUtf8(dia_texts::kThumbnailRefused).arg(deckName, RefusalText(result));
        return false;
    }
    if (chosen.empty()) {
        error = QString::fromUtf8(dia_texts::kNoPicture).arg(deckName);
        return false;
    }
    const QImage picture = LoadPreview(QByteArray::fromRawData(data.data(), qsizetype(data.size())),
                                       QSize(size, size));
    if (picture.isNull()) {
        error = QString::fromUtf8(dia_texts::kPictureUnreadable)
                    .arg(deckName, QString::fromStdString(PrintableName(chosen)));
        return false;
    }
    // A file manager may read the file while it is written: it sees the whole picture or none.
    QSaveFile out(outPath);
    if (!out.open(QIODevice::WriteOnly) || !picture.save(&out, "PNG") || !out.commit()) {
        error = QString::fromUtf8(dia_texts::kNotWritable).arg(outPath, out.errorString());
        return false;
    }
    return true;
}

}  // namespace brisolo
