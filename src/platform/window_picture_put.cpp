#include "platform/window_picture_put.h"

#include "platform/x11/x11_picture_put.h"

namespace brisolo {

std::shared_ptr<WindowPicturePut> WindowPicturePut::ForWindow(QWindow& window) {
    return X11PicturePut::ForWindow(window);
}

}  // namespace brisolo
