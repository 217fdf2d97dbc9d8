#include "platform/font_warmup.h"

#include <fontconfig/fontconfig.h>

#include <QFontDatabase>
#include <QStringList>

namespace brisolo {

FontConfigWarmup::FontConfigWarmup()
    : done_(std::async(std::launch::async, [] { FcInit(); }).share()) {}

void FontConfigWarmup::Wait() const { done_.wait(); }

FontDatabaseWarmup::FontDatabaseWarmup(const FontConfigWarmup& config)
    : thread_([&config] {
          // Reading the list before the configuration is in would read the configuration twice.
          config.Wait();
          QFontDatabase::families();
      }) {}

FontDatabaseWarmup::~FontDatabaseWarmup() { thread_.join(); }

}  // namespace brisolo
