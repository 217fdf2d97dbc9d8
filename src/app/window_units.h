#pragma once

#include <QColor>
#include <cstdint>

class QWidget;

namespace brisolo {

// The twips of a window's design in pixels: 1440 twips to the inch at the widget's logical
// DPI. Qt keeps that at 96 and scales through the device pixel ratio, so this is 15 twips
// per pixel on every screen.
int Twips(const QWidget& widget, int twips);
// Twips per logical pixel of the widget's screen, horizontally and vertically.
double TwipsPerLogicalX(const QWidget& widget);
double TwipsPerLogicalY(const QWidget& widget);

// A colour as the settings and the show write colours: red in the low byte, then green, blue.
QColor ColourFromBgr(uint32_t bgr);

// Places a control by its design rectangle in twips.
void PlaceTw(QWidget& control, int left, int top, int width, int height);

// A panel that lies over the whole window takes clicks only over its own controls, so
// panels whose controls interleave do not cover each other.
void MaskToControls(QWidget& panel);

}  // namespace brisolo
