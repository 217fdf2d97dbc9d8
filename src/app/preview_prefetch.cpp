#include "app/preview_prefetch.h"

#include <QString>
#include <exception>

#include "platform/picture_image.h"
#include "platform/thread_placement.h"

namespace brisolo {

PreviewPrefetch::PreviewPrefetch(std::vector<Wanted> wanted)
    : wanted_(std::move(wanted)), images_(wanted_.size()) {
    if (wanted_.empty()) return;
    thread_ = StartThreadBeside([this] {
        for (size_t i = 0; i < wanted_.size(); ++i) {
            // A picture that cannot be had here is decoded again where it is shown, which
            // reports the failure as it always does.
            try {
                images_[i] = LoadPreview(QString::fromStdString(wanted_[i].path), wanted_[i].box);
            } catch (const std::exception&) {
                images_[i] = QImage();
            }
        }
    });
}

PreviewPrefetch::~PreviewPrefetch() { Wait(); }

void PreviewPrefetch::Wait() {
    if (thread_.joinable()) thread_.join();
}

std::optional<QImage> PreviewPrefetch::Take(const std::string& path, const QSize& box) {
    for (size_t i = 0; i < wanted_.size(); ++i) {
        if (wanted_[i].path != path || wanted_[i].box != box) continue;
        Wait();
        if (images_[i].isNull()) return std::nullopt;
        // Handed out once: a later showing reads the file as it is then.
        wanted_[i].path.clear();
        return std::move(images_[i]);
    }
    return std::nullopt;
}

}  // namespace brisolo
