#include "deck/ui/haupt.h"

namespace brisolo {

void haupt::WireLifecycle() {}

}  // namespace brisolo
