#include "brisolo-dia/zip_inventory.h"

#include <archive.h>
#include <archive_entry.h>

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>

namespace brisolo {

bool ReadZipInventory(const QString& path, std::vector<DeckEntry>& entries, QString& error) {
    entries.clear();
    archive* a = archive_read_new();
    // The seekable reader reads the central directory, so a cut-off archive is noticed.
    archive_read_support_format_zip_seekable(a);
    const QByteArray local = QFile::encodeName(path);
    if (archive_read_open_filename(a, local.constData(), 64 * 1024) != ARCHIVE_OK) {
        error = QStringLiteral("kein lesbares ZIP-Archiv (%1)")
                    .arg(QString::fromUtf8(archive_error_string(a)));
        archive_read_free(a);
        return false;
    }
    archive_entry* e = nullptr;
    bool ok = true;
    int r;
    while ((r = archive_read_next_header(a, &e)) == ARCHIVE_OK) {
        DeckEntry entry;
        const char* utf8 = archive_entry_pathname_utf8(e);
        entry.path = utf8 ? utf8 : (archive_entry_pathname(e) ? archive_entry_pathname(e) : "");
        const auto type = archive_entry_filetype(e);
        entry.type = type == AE_IFREG   ? DeckEntry::Type::File
                     : type == AE_IFDIR ? DeckEntry::Type::Folder
                                        : DeckEntry::Type::Other;
        entries.push_back(entry);
        // A bad checksum comes back as a warning, not a failure: only a clean end counts.
        char buf[64 * 1024];
        la_ssize_t n;
        while ((n = archive_read_data(a, buf, sizeof buf)) > 0) {
        }
        if (n != 0) {
            error = QStringLiteral("Mitglied %1 ist beschädigt (%2)")
                        .arg(QString::fromStdString(entry.path),
                             QString::fromUtf8(archive_error_string(a)));
            ok = false;
            break;
        }
    }
    if (ok && r != ARCHIVE_EOF) {
        error = QStringLiteral("das Archiv ist beschädigt (%1)")
                    .arg(QString::fromUtf8(archive_error_string(a)));
        ok = false;
    }
    archive_read_free(a);
    return ok;
}

std::vector<DeckEntry> ListFolderEntries(const QString& folder) {
    std::vector<DeckEntry> entries;
    const QDir root(QFileInfo(folder).absoluteFilePath());
    QDirIterator it(root.path(),
                    QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        const QFileInfo info = it.fileInfo();
        DeckEntry entry;
        entry.path = root.relativeFilePath(info.absoluteFilePath()).toStdString();
        entry.type = info.isSymLink() ? DeckEntry::Type::Other
                     : info.isDir()   ? DeckEntry::Type::Folder
                     : info.isFile()  ? DeckEntry::Type::File
                                      : DeckEntry::Type::Other;
        entries.push_back(entry);
    }
    return entries;
}

}  // namespace brisolo
