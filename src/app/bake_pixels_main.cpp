// Stores at build time the pictures the start shows, as plain pixels (app/raw_pixels.h):
//   brisolo_bake_pixels OUT.rgb32           the combined box's placeholder, drawn here
//   brisolo_bake_pixels IN.png OUT.argb32   one of our icons, with its transparency
#include <QFile>
#include <QGuiApplication>
#include <cmath>
#include <cstdio>

#include "app/placeholder_picture.h"
#include "app/raw_pixels.h"

int main(int argc, char** argv) {
    if (argc != 2 && argc != 3) {
        std::fprintf(stderr, "usage: %s OUT.rgb32 | IN.png OUT.argb32\n", argv[0]);
        return 2;
    }
    QGuiApplication app(argc, argv);
    using namespace brisolo;
    QByteArray bytes;
    if (argc == 2) {
        auto px = [](int twips) {
            return static_cast<int>(std::lround(twips * kPrebuiltPlaceholderDpi / 1440.0));
        };
        bytes = RawPixels(DrawPlaceholder(QSize(px(kCombinedBoxWidthTw), px(kCombinedBoxHeightTw))),
                          QImage::Format_RGB32);
    } else {
        const QImage icon(QString::fromLocal8Bit(argv[1]));
        if (icon.isNull()) {
            std::fprintf(stderr, "%s: cannot read %s\n", argv[0], argv[1]);
            return 1;
        }
        bytes = RawPixels(icon, QImage::Format_ARGB32_Premultiplied);
    }
    QFile out(QString::fromLocal8Bit(argv[argc - 1]));
    return out.open(QIODevice::WriteOnly) && out.write(bytes) == bytes.size() ? 0 : 1;
}
