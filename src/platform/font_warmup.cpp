/*
 * Loads fontconfig's configuration on a helper thread, which then sleeps on a condition variable
 * until its owner either releases it to list Qt's font families or stops it.
 */
#include "platform/font_warmup.h"

#include <fontconfig/fontconfig.h>

#include <QFontDatabase>
#include <QStringList>

#include "platform/thread_placement.h"

namespace brisolo {

FontDatabaseWarmup::FontDatabaseWarmup() {
    thread_ = StartThreadBeside([this] {
        // Qt asks for the same configuration later and then finds it loaded.
        FcInit();
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [this] { return next_ != Next::Wait; });
        if (next_ == Next::Stop) return;
        lock.unlock();
        QFontDatabase::families();
    });
}

FontDatabaseWarmup::~FontDatabaseWarmup() { Wait(); }

void FontDatabaseWarmup::Wait() {
    if (!thread_.joinable()) return;
    {
        std::lock_guard lock(mutex_);
        // A ReadQtList already set is kept, so the listing still runs and the join below waits for
        // its end.
        if (next_ == Next::Wait) next_ = Next::Stop;
    }
    changed_.notify_one();
    thread_.join();
}

void FontDatabaseWarmup::ApplicationReady() {
    {
        std::lock_guard lock(mutex_);
        next_ = Next::ReadQtList;
    }
    changed_.notify_one();
}

}  // namespace brisolo
