#include "brisolo-dia/picture_fit.h"

#include <archive.h>
#include <archive_entry.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QRegularExpression>
#include <algorithm>
#include <iterator>
#include <set>

#include "brisolo-dia/card_renderer.h"
#include "platform/jpeg_decoder.h"
#include "platform/picture_image.h"

namespace brisolo {

namespace {

// Good enough that a scaled photo shows no blocks; the card pictures use the same encoder.
constexpr int kFitJpegQuality = 92;

// Qt's transformations by the EXIF orientation that asks for them, 1 to 8.
constexpr QImageIOHandler::Transformations kQtTransformation[9] = {
    QImageIOHandler::TransformationNone,     QImageIOHandler::TransformationNone,
    QImageIOHandler::TransformationMirror,   QImageIOHandler::TransformationRotate180,
    QImageIOHandler::TransformationFlip,     QImageIOHandler::TransformationFlipAndRotate90,
    QImageIOHandler::TransformationRotate90, QImageIOHandler::TransformationMirrorAndRotate90,
    QImageIOHandler::TransformationRotate270};

const unsigned char* Bytes(const QByteArray& data) {
    return reinterpret_cast<const unsigned char*>(data.constData());
}

// JPEGs by the program's own decoder; other formats (a PNG named .jpg, a CMYK JPEG) by Qt's
// reader, which the program falls back on too.
bool HeaderFacts(const QByteArray& data, PictureFacts& facts) {
    JpegFrame frame;
    if (ReadJpegFrame(Bytes(data), size_t(data.size()), &frame)) {
        facts = {frame.Upright(), frame.orientation};
        return true;
    }
    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    if (!PreparePictureReader(reader)) return false;
    const QSize stored = reader.size();
    if (!stored.isValid()) return false;
    const auto* found = std::find(std::begin(kQtTransformation) + 1, std::end(kQtTransformation),
                                  reader.transformation());
    facts.orientation =
        found == std::end(kQtTransformation) ? 1 : int(found - std::begin(kQtTransformation));
    facts.upright = facts.orientation >= 5 ? stored.transposed() : stored;
    return true;
}

bool Fits(const QSize& size, const QSize& box) {
    return size.width() <= box.width() && size.height() <= box.height();
}

}  // namespace

std::map<std::string, PictureFacts> ArchivePictureFacts(const QString& archivePath,
                                                        const std::vector<std::string>& names) {
    std::map<std::string, PictureFacts> facts;
    const std::set<std::string> wanted(names.begin(), names.end());
    archive* a = archive_read_new();
    archive_read_support_format_zip_seekable(a);
    const QByteArray local = QFile::encodeName(archivePath);
    if (archive_read_open_filename(a, local.constData(), 64 * 1024) == ARCHIVE_OK) {
        archive_entry* e = nullptr;
        while (archive_read_next_header(a, &e) == ARCHIVE_OK) {
            const char* utf8 = archive_entry_pathname_utf8(e);
            const std::string name = utf8 ? utf8 : "";
            if (!wanted.count(name)) continue;
            QByteArray data;
            char buf[64 * 1024];
            la_ssize_t n;
            while ((n = archive_read_data(a, buf, sizeof buf)) > 0) data.append(buf, n);
            if (PictureFacts f; HeaderFacts(data, f)) facts[name] = f;
        }
    }
    archive_read_free(a);
    return facts;
}

std::map<std::string, PictureFacts> FolderPictureFacts(const QString& folder,
                                                       const std::vector<std::string>& names) {
    std::map<std::string, PictureFacts> facts;
    for (const std::string& name : names) {
        QFile file(QDir(folder).filePath(QString::fromStdString(name)));
        if (!file.open(QIODevice::ReadOnly)) continue;
        if (PictureFacts f; HeaderFacts(file.readAll(), f)) facts[name] = f;
    }
    return facts;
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

QByteArray FitPicture(const QByteArray& data, const QSize& box, FitOutcome& outcome) {
    outcome = {};
    PictureFacts facts;
    if (!HeaderFacts(data, facts) || (facts.orientation == 1 && Fits(facts.upright, box)))
        return data;
    QImage upright;
    if (DecodeJpegToFit(Bytes(data), size_t(data.size()), box, &upright) !=
        JpegDecoder::Result::Decoded) {
        QBuffer buffer;
        buffer.setData(data);
        buffer.open(QIODevice::ReadOnly);
        QImageReader reader(&buffer);
        if (!PreparePictureReader(reader)) return data;
        upright = reader.read();
        if (upright.isNull()) return data;
        // A very thin picture keeps at least one pixel across.
        if (!Fits(upright.size(), box))
            upright =
                upright.scaled(upright.size().scaled(box, Qt::KeepAspectRatio).expandedTo({1, 1}),
                               Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    const QByteArray out = EncodeJpeg(upright, kFitJpegQuality);
    if (out.isEmpty()) return data;
    outcome = {!Fits(facts.upright, box), facts.orientation != 1};
    return out;
}

}  // namespace brisolo
