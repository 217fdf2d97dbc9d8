// Draws the combined box's placeholder once at build time:
//   brisolo_draw_placeholder OUT.rgb32
#include <QFile>
#include <QGuiApplication>
#include <cmath>
#include <cstdio>

#include "app/placeholder_picture.h"

// Sizes the picture from the box's twips, draws it and writes its raw pixels to the given path;
// exits with 2 on wrong usage and 1 if the file cannot be opened or fully written.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUT.rgb32\n", argv[0]);
        return 2;
    }
    QGuiApplication app(argc, argv);
    using namespace brisolo;
    auto px = [](int twips) {
        // 1440 twips make an inch: at 96 dpi, 1500 twips would give 100 pixels.
        return static_cast<int>(std::lround(twips * kPrebuiltPlaceholderDpi / 1440.0));
    };
    const QImage image = DrawPlaceholder(QSize(px(kCombinedBoxWidthTw), px(kCombinedBoxHeightTw)));
    QFile out(QString::fromLocal8Bit(argv[1]));
    const QByteArray bytes = PlaceholderPixels(image);
    return out.open(QIODevice::WriteOnly) && out.write(bytes) == bytes.size() ? 0 : 1;
}
