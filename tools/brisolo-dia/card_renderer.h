#pragma once

#include <QByteArray>
#include <QImage>
#include <QRect>
#include <QSize>
#include <QString>
#include <cstdint>
#include <vector>

namespace brisolo {

inline constexpr QSize kCardPictureSize{800, 600};
inline constexpr int kCardJpegQuality = 90;

// The three pictures of one card on one stretch of wall: the question shows the opening,
// the answer the twist, the combined picture both, the twist as a later hand's reply.
struct CardPictures {
    QImage question;
    QImage answer;
    QImage combined;
};

// Paints a card as spray paint on a wall that is generated from the seed alone, so a deck
// built twice from the same table looks the same. Needs a QGuiApplication (fonts); safe to
// call from several threads at once.
CardPictures RenderCardPictures(const QString& opening, const QString& twist, uint32_t seed,
                                QSize size = kCardPictureSize);

// The wall alone, as the card with this seed has it.
QImage RenderWall(uint32_t seed, QSize size = kCardPictureSize);

// Where that wall's painted-over patches lie; their real edges wander around these.
std::vector<QRect> WallPatches(uint32_t seed, QSize size = kCardPictureSize);

// JPEG bytes of a picture; empty when encoding failed.
QByteArray EncodeJpeg(const QImage& image, int quality = kCardJpegQuality);

}  // namespace brisolo
