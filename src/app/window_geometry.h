#pragma once

class QWidget;

namespace brisolo {

// The twips of a window's design in pixels: 1440 twips to the inch at the widget's logical
// DPI. Qt keeps that at 96 and scales through the device pixel ratio, so this is 15 twips
// per pixel on every screen.
int Twips(const QWidget& widget, int twips);

// Places a control by its design rectangle in twips.
void PlaceTw(QWidget& control, int left, int top, int width, int height);

// A panel that lies over the whole window takes clicks only over its own controls, so
// panels whose controls interleave do not cover each other.
void MaskToControls(QWidget& panel);

}  // namespace brisolo
