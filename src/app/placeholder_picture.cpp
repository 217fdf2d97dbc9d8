#include "app/placeholder_picture.h"

#include <QLinearGradient>
#include <QPainter>
#include <QResource>
#include <cstring>

namespace brisolo {

QImage DrawPlaceholder(QSize size) {
    QImage image(size, QImage::Format_RGB32);
    QPainter p(&image);
    QLinearGradient g(0, 0, 0, size.height());
    g.setColorAt(0, QColor(0x2f, 0x5d, 0x62));
    g.setColorAt(1, QColor(0x1b, 0x3a, 0x3e));
    p.fillRect(image.rect(), g);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(255, 255, 255, 60), 2));
    const QRect card = image.rect().adjusted(size.width() / 3, size.height() / 5, -size.width() / 3,
                                             -size.height() / 5);
    p.drawRoundedRect(card.translated(-8, -8), 8, 8);
    p.setBrush(QColor(255, 255, 255, 30));
    p.drawRoundedRect(card, 8, 8);
    QFont f = p.font();
    f.setPointSize(20);
    f.setBold(true);
    p.setFont(f);
    p.setPen(QColor(240, 240, 232));
    p.drawText(card, Qt::AlignCenter, "Brisolo");
    f.setPointSize(9);
    f.setBold(false);
    p.setFont(f);
    p.setPen(QColor(220, 230, 228));
    p.drawText(image.rect().adjusted(0, 0, 0, -12), Qt::AlignHCenter | Qt::AlignBottom,
               "Lernkarten als Diashow");
    return image;
}

QByteArray PlaceholderPixels(const QImage& image) {
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    const quint32 size[2] = {static_cast<quint32>(rgb.width()), static_cast<quint32>(rgb.height())};
    QByteArray bytes(reinterpret_cast<const char*>(size), sizeof size);
    for (int y = 0; y < rgb.height(); ++y)
        bytes.append(reinterpret_cast<const char*>(rgb.constScanLine(y)), rgb.width() * 4);
    return bytes;
}

QImage Placeholder(QSize size) {
    // Stored as plain pixels, uncompressed: a copy costs less than decoding any picture file.
    const QResource prebuilt(QStringLiteral(":/brisolo/placeholder.rgb32"));
    quint32 stored[2] = {0, 0};
    const qint64 rowBytes = qint64{size.width()} * 4;
    if (prebuilt.isValid() && prebuilt.compressionAlgorithm() == QResource::NoCompression &&
        prebuilt.size() == qint64{sizeof stored} + rowBytes * size.height()) {
        std::memcpy(stored, prebuilt.data(), sizeof stored);
        if (QSize(static_cast<int>(stored[0]), static_cast<int>(stored[1])) == size) {
            QImage image(size, QImage::Format_RGB32);
            const uchar* rows = prebuilt.data() + sizeof stored;
            for (int y = 0; y < size.height(); ++y)
                std::memcpy(image.scanLine(y), rows + y * rowBytes, static_cast<size_t>(rowBytes));
            return image;
        }
    }
    return DrawPlaceholder(size);
}

}  // namespace brisolo
