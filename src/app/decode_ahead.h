#pragma once

#include <QImage>
#include <QString>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "platform/jpeg_decoder.h"
#include "platform/picture_image.h"

namespace brisolo {

// Decodes the picture a show expects next on a thread of its own while the slide before it
// stands, so that the step that loads it finds it decoded. It shares the show's loader: a
// caller that uses the loader itself first waits with Wait().
class DecodeAhead {
  public:
    // The numbers the rectangle to decode was computed from; a picture decoded for other
    // numbers is not the one a load would decode now.
    using Place = std::vector<double>;

    explicit DecodeAhead(PictureLoader& loader) : loader_(loader) {}
    ~DecodeAhead();
    DecodeAhead(const DecodeAhead&) = delete;
    DecodeAhead& operator=(const DecodeAhead&) = delete;

    // Starts decoding the file; a picture decoded before and not taken is dropped.
    void Start(const QString& path, JpegDecoder::VisiblePart visible, Place place);
    // The picture decoded ahead from this file for this place, waiting for its decode to end,
    // when the file has not changed since: its image, or its error rethrown. Nothing when
    // there is none such; what was decoded ahead is dropped either way.
    std::optional<QImage> Take(const QString& path, const Place& place);
    // Returns once the thread no longer uses the loader.
    void Wait();

  private:
    // What tells one state of a file from another: a rewritten or replaced file differs.
    struct Stamp {
        bool exists = false;
        unsigned long long device = 0, inode = 0;
        long long size = 0, modifiedNs = 0, changedNs = 0;
        bool operator==(const Stamp&) const = default;
    };
    static Stamp StampOf(const QString& path);

    struct Job {
        QString path;
        JpegDecoder::VisiblePart visible;
        Place place;
    };
    struct Decoded {
        QString path;
        Place place;
        Stamp stamp;
        QImage image;
        std::exception_ptr error;
    };

    void Loop();

    PictureLoader& loader_;
    std::mutex mutex_;
    std::condition_variable wake_, idle_;
    std::optional<Job> job_;
    std::optional<Decoded> decoded_;
    bool busy_ = false;
    bool stop_ = false;
    std::thread thread_;  // started with the first decode
};

}  // namespace brisolo
