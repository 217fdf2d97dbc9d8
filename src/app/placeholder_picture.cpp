#include "app/placeholder_picture.h"

#include <QLinearGradient>
#include <QPainter>

#include "app/app_texts.h"
#include "app/raw_pixels.h"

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
    p.drawText(card, Qt::AlignCenter, app_texts::kPlaceholderName);
    f.setPointSize(9);
    f.setBold(false);
    p.setFont(f);
    p.setPen(QColor(220, 230, 228));
    p.drawText(image.rect().adjusted(0, 0, 0, -12), Qt::AlignHCenter | Qt::AlignBottom,
               app_texts::kPlaceholderLine);
    return image;
}

QImage Placeholder(QSize size) {
    const QImage prebuilt =
        RawPixelsImage(QStringLiteral(":/brisolo/placeholder.rgb32"), QImage::Format_RGB32);
    // A null image measures 0 by 0, so an unusable resource also ends in drawing.
    if (prebuilt.size() == size) return prebuilt;
    return DrawPlaceholder(size);
}

}  // namespace brisolo
