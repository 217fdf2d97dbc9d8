#include "platform/font_warmup.h"

#include <QFontDatabase>
#include <QStringList>

namespace brisolo {

FontDatabaseWarmup::FontDatabaseWarmup() : thread_([] { QFontDatabase::families(); }) {}

FontDatabaseWarmup::~FontDatabaseWarmup() { thread_.join(); }

}  // namespace brisolo
