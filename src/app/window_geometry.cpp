#include "app/window_geometry.h"

#include <QRegion>
#include <QWidget>
#include <cmath>

namespace brisolo {

int Twips(const QWidget& widget, int twips) {
    return static_cast<int>(std::lround(twips * widget.logicalDpiX() / 1440.0));
}

void PlaceTw(QWidget& control, int left, int top, int width, int height) {
    control.setGeometry(Twips(control, left), Twips(control, top), Twips(control, width),
                        Twips(control, height));
}

void MaskToControls(QWidget& panel) {
    // Hidden controls count too: the preview boxes come and go with the deck.
    QRegion region;
    for (QWidget* child : panel.findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        region += child->geometry();
    panel.setMask(region);
}

}  // namespace brisolo
