#include "deck/ui/haupt.h"

namespace brisolo {

void haupt::WireShow() {}

}  // namespace brisolo
