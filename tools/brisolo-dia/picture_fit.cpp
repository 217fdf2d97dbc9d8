/*
 * Finds the pixel sizes of pictures in an archive or a folder from their headers, parses a size
 * given as text, and shrinks a picture that exceeds a box. Both size lookups go through HeaderSize
 * and fill a map in which a name without a readable size is absent. FitPicture decodes the pixels
 * only once the header has shown the picture to be too large.
 */
#include "brisolo-dia/picture_fit.h"

#include <archive.h>
#include <archive_entry.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QRegularExpression>
#include <set>

#include "brisolo-dia/card_renderer.h"

namespace brisolo {

namespace {

// Good enough that a scaled photo shows no blocks; the card pictures use the same encoder.
constexpr int kFitJpegQuality = 92;

// The device must already be open for reading. The format is judged by the bytes alone, and data
// in no known format gives an invalid QSize.
QSize HeaderSize(QIODevice& device) {
    QImageReader reader(&device);
    reader.setDecideFormatFromContent(true);
    return reader.size();
}

}  // namespace

std::map<std::string, QSize> ArchivePictureSizes(const QString& archivePath,
                                                 const std::vector<std::string>& names) {
    std::map<std::string, QSize> sizes;
    const std::set<std::string> wanted(names.begin(), names.end());
    archive* a = archive_read_new();
    // The seekable reader works from the directory at the end of the ZIP, so it needs a file it
    // can seek in, not a pipe.
    archive_read_support_format_zip_seekable(a);
    const QByteArray local = QFile::encodeName(archivePath);
    if (archive_read_open_filename(a, local.constData(), 64 * 1024) == ARCHIVE_OK) {
        archive_entry* e = nullptr;
        while (archive_read_next_header(a, &e) == ARCHIVE_OK) {
            const char* utf8 = archive_entry_pathname_utf8(e);
            const std::string name = utf8 ? utf8 : "";
            if (!wanted.count(name)) continue;
            // QImageReader needs a QIODevice, while archive data comes as a forward stream, so the
            // member is first gathered whole in memory.
            QByteArray data;
            char buf[64 * 1024];
            la_ssize_t n;
            while ((n = archive_read_data(a, buf, sizeof buf)) > 0) data.append(buf, n);
            QBuffer buffer(&data);
            buffer.open(QIODevice::ReadOnly);
            const QSize size = HeaderSize(buffer);
            if (size.isValid()) sizes[name] = size;
        }
    }
    archive_read_free(a);
    return sizes;
}

std::map<std::string, QSize> FolderPictureSizes(const QString& folder,
                                                const std::vector<std::string>& names) {
    std::map<std::string, QSize> sizes;
    for (const std::string& name : names) {
        QFile file(QDir(folder).filePath(QString::fromStdString(name)));
        if (!file.open(QIODevice::ReadOnly)) continue;
        const QSize size = HeaderSize(file);
        if (size.isValid()) sizes[name] = size;
    }
    return sizes;
}

QSize ParseFitSize(const QString& text) {
    // Five digits at most keep toInt far from overflow. Zero still matches, so "0x600" gets this
    // far and is turned away by the check on both sides below.
    static const QRegularExpression form(QStringLiteral("^([0-9]{1,5})[xX×]([0-9]{1,5})$"));
    const QRegularExpressionMatch m = form.match(text);
    if (!m.hasMatch()) return {};
    const QSize size(m.captured(1).toInt(), m.captured(2).toInt());
    return size.width() >= 1 && size.height() >= 1 ? size : QSize();
}

QByteArray FitPicture(const QByteArray& jpeg, const QSize& box, bool& scaled) {
    scaled = false;
    QBuffer buffer;
    buffer.setData(jpeg);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setDecideFormatFromContent(true);
    const QSize size = reader.size();
    if (!size.isValid() || (size.width() <= box.width() && size.height() <= box.height()))
        return jpeg;
    const QImage image = reader.read();
    if (image.isNull()) return jpeg;
    // A very thin picture keeps at least one pixel across.
    const QSize target = size.scaled(box, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
    // The target already has the right proportions, so the image is stretched to exactly that
    // size. In a box of 1920x1080, 4000x3000 becomes 1440x1080, and 10x30000 comes out 0 wide and
    // is raised to 1x1080.
    const QByteArray out = EncodeJpeg(
        image.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation), kFitJpegQuality);
    if (out.isEmpty()) return jpeg;
    scaled = true;
    return out;
}

}  // namespace brisolo
