#include "deck/ui/haupt.h"

namespace brisolo {

void haupt::WireUpdate() {}

}  // namespace brisolo
