/*
 * Converts between a window's twips and logical pixels, unpacks stored colours, and places and
 * masks controls. PlaceTw goes through Twips, so its results follow the same rounding.
 */
#include "app/window_units.h"

#include <QRegion>
#include <QWidget>
#include <cmath>

namespace brisolo {

int Twips(const QWidget& widget, int twips) {
    // Rounds to the nearest pixel: at 96 DPI 100 twips are 6.67 and give 7, where a plain cast
    // would give 6.
    return static_cast<int>(std::lround(twips * widget.logicalDpiX() / 1440.0));
}

double TwipsPerLogicalX(const QWidget& widget) { return 1440.0 / widget.logicalDpiX(); }

double TwipsPerLogicalY(const QWidget& widget) { return 1440.0 / widget.logicalDpiY(); }

QColor ColourFromBgr(uint32_t bgr) {
    // 0x00FF8000 gives red 0, green 128, blue 255; the top byte is ignored.
    return QColor(static_cast<int>(bgr & 0xff), static_cast<int>((bgr >> 8) & 0xff),
                  static_cast<int>((bgr >> 16) & 0xff));
}

void PlaceTw(QWidget& control, int left, int top, int width, int height) {
    control.setGeometry(Twips(control, left), Twips(control, top), Twips(control, width),
                        Twips(control, height));
}

void MaskToControls(QWidget& panel) {
    // Hidden controls count too: the preview boxes come and go with the deck.
    QRegion region;
    // The mask is a snapshot of the children's geometry, so it has to be set again after a child
    // is moved, resized or added.
    for (QWidget* child : panel.findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        region += child->geometry();
    panel.setMask(region);
}

}  // namespace brisolo
