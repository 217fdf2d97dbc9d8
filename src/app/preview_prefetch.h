#pragma once

#include <QImage>
#include <QSize>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace brisolo {

// Decodes previews on a thread of its own while the window that shows them is still being
// built. Only the decoded image crosses over; the window makes its pixmap itself. Waits for
// the thread when it goes.
class PreviewPrefetch {
  public:
    struct Wanted {
        std::string path;
        QSize box;
    };

    explicit PreviewPrefetch(std::vector<Wanted> wanted);
    ~PreviewPrefetch();
    PreviewPrefetch(const PreviewPrefetch&) = delete;
    PreviewPrefetch& operator=(const PreviewPrefetch&) = delete;

    // The preview of this file for a box of this size when it was wanted and decoded,
    // waiting for the thread; each is handed out once. Nothing for any other file or size,
    // nor for a file that did not decode: the caller decodes it itself.
    std::optional<QImage> Take(const std::string& path, const QSize& box);
    // Returns once every wanted preview has been decoded or has failed.
    void Wait();

  private:
    std::vector<Wanted> wanted_;
    std::vector<QImage> images_;  // one for each wanted, filled by the thread
    std::thread thread_;
};

}  // namespace brisolo
