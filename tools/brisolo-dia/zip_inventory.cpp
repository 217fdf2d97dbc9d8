#include "brisolo-dia/zip_inventory.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>

#include "brisolo-dia/dia_texts.h"
#include "deck/deck_loading.h"
#include "deck/printable_name.h"
#include "platform/zip_archive.h"

namespace brisolo {

bool ReadZipInventory(const QString& path, std::vector<DeckEntry>& entries, QString& error) {
    LibarchiveZip zip;
    const ZipResult result = zip.Inspect(QFile::encodeName(path).toStdString(), entries);
    error = RefusalText(result);
    return result.verdict == ZipVerdict::Ok;
}

QString RefusalText(const ZipResult& result) {
    const QString name = QString::fromStdString(PrintableName(result.name, 200));
    QString error;
    switch (result.verdict) {
        case ZipVerdict::Ok:
            break;
        case ZipVerdict::Unreadable:
            error = QString::fromUtf8(dia_texts::kNoZip);
            break;
        case ZipVerdict::Broken:
            error = name.isEmpty() ? QString::fromUtf8(dia_texts::kArchiveBroken)
                                   : QString::fromUtf8(dia_texts::kMemberBroken).arg(name);
            break;
        case ZipVerdict::Unsafe:
            error = QString::fromUtf8(dia_texts::kEntryUnsafe).arg(name);
            break;
        case ZipVerdict::TooLarge:
            error = QString::fromUtf8(dia_texts::kTooLargeUnpacked);
            break;
        case ZipVerdict::NameClash:
            error = QString::fromUtf8(dia_texts::kNameClash).arg(name);
            break;
        case ZipVerdict::NameTooLong:
            error = QString::fromUtf8(dia_texts::kNameTooLong).arg(name);
            break;
        case ZipVerdict::NoSpace:
        case ZipVerdict::WriteFailed:
        case ZipVerdict::NoLibrary:
            error = QString::fromStdString(LoadFailureText(result));
            break;
    }
    return error;
}

std::vector<DeckEntry> ListFolderEntries(const QString& folder) {
    std::vector<DeckEntry> entries;
    const QDir root(QFileInfo(folder).absoluteFilePath());
    // Hidden and System bring in dot files, sockets, devices and dangling links, which the
    // iterator would otherwise pass over. Links to folders are listed but not entered, as
    // FollowSymlinks is not set.
    QDirIterator it(root.path(),
                    QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        const QFileInfo info = it.fileInfo();
        DeckEntry entry;
        entry.path = root.relativeFilePath(info.absoluteFilePath()).toStdString();
        // The link test must come first, because isDir and isFile look at the link's target: a
        // link to a folder would otherwise count as a Folder.
        entry.type = info.isSymLink() ? DeckEntry::Type::Other
                     : info.isDir()   ? DeckEntry::Type::Folder
                     : info.isFile()  ? DeckEntry::Type::File
                                      : DeckEntry::Type::Other;
        entries.push_back(entry);
    }
    return entries;
}

}  // namespace brisolo
