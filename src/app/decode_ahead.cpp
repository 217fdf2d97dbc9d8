#include "app/decode_ahead.h"

#include <sys/stat.h>

#include <QFile>
#include <utility>

#include "platform/thread_placement.h"

namespace brisolo {

DecodeAhead::~DecodeAhead() {
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    wake_.notify_one();
    if (thread_.joinable()) thread_.join();
}

void DecodeAhead::Start(const QString& path, JpegDecoder::VisiblePart visible, Place place) {
    std::unique_lock lock(mutex_);
    idle_.wait(lock, [this] { return !busy_; });
    decoded_.reset();
    job_ = Job{path, std::move(visible), std::move(place)};
    busy_ = true;
    if (!thread_.joinable()) thread_ = StartThreadBeside([this] { Loop(); });
    lock.unlock();
    wake_.notify_one();
}

std::optional<QImage> DecodeAhead::Take(const QString& path, const Place& place) {
    std::optional<Decoded> decoded;
    {
        std::unique_lock lock(mutex_);
        idle_.wait(lock, [this] { return !busy_; });
        decoded = std::exchange(decoded_, std::nullopt);
    }
    if (!decoded || decoded->path != path || decoded->place != place ||
        StampOf(path) != decoded->stamp)
        return std::nullopt;
    if (decoded->error) std::rethrow_exception(decoded->error);
    return std::move(decoded->image);
}

void DecodeAhead::Wait() {
    std::unique_lock lock(mutex_);
    idle_.wait(lock, [this] { return !busy_; });
}

DecodeAhead::Stamp DecodeAhead::StampOf(const QString& path) {
    struct stat s {};
    if (::stat(QFile::encodeName(path).constData(), &s) != 0) return {};
    constexpr long long kNs = 1'000'000'000;
    return {true,
            static_cast<unsigned long long>(s.st_dev),
            static_cast<unsigned long long>(s.st_ino),
            static_cast<long long>(s.st_size),
            s.st_mtim.tv_sec * kNs + s.st_mtim.tv_nsec,
            s.st_ctim.tv_sec * kNs + s.st_ctim.tv_nsec};
}

void DecodeAhead::Loop() {
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return stop_ || job_; });
        if (stop_) return;
        Job job = std::move(*job_);
        job_.reset();
        lock.unlock();
        // Stamped before the read: a change while it reads shows at Take.
        Decoded decoded{job.path, std::move(job.place), StampOf(job.path), {}, {}};
        try {
            decoded.image = loader_.Load(job.path, job.visible);
        } catch (...) {
            decoded.error = std::current_exception();
        }
        lock.lock();
        decoded_ = std::move(decoded);
        busy_ = false;
        idle_.notify_all();
    }
}

}  // namespace brisolo
