/*
 * Works out Picture1's place from its own size, then copies the whole box to Picture2.
 */
#include "show/slide_layout.h"

namespace brisolo {

void CenterPictureArea(Box& picture1, Box& picture2, double screenWidth, double screenHeight) {
    // Width 12000 on a 9600-twip screen gives 4800 - 6000 = -1200.
    picture1.left = screenWidth / 2 - picture1.width / 2;
    picture1.top = screenHeight / 2 - picture1.height / 2;
    picture2.top = picture1.top;
    picture2.left = picture1.left;
    picture2.height = picture1.height;
    picture2.width = picture1.width;
}

}  // namespace brisolo
