#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>

#include "platform/http_getter.h"
#include "update/update_ports.h"

namespace brisolo {

// Fetches one URL into one file in the background and reports through signals on the
// user-interface thread. The file is written only when the transfer has ended and holds
// exactly the received body; an HTTP error status, an empty body or one beyond the
// request's bound is a failed transfer (DownloadError, then DownloadComplete with 0), and
// so is a transfer that receives less than kLowSpeedBytes within a transfer timeout or is
// redirected to another host, port or scheme. The file is written only into a folder that
// is the user's alone, and never through a link; elsewhere the transfer fails too.
// It sits invisibly on its owner window at a fixed 32 by 32 pixels.
class Downloader : public QWidget {
    Q_OBJECT
  public:
    explicit Downloader(QWidget* parent = nullptr);
    ~Downloader() override;

    // Returns false (after telling the user) when the request could not be started. Without the
    // network module the transfer fails as one that got no answer.
    bool BeginDownload(const QString& url, const QString& saveFile,
                       qint64 maxBytes = kDefaultMaxBytes);
    void SizeIt();

    // Replaces the "could not start" message box (tests).
    void SetStartFailureReporter(std::function<void(const QString&)> report);
    // For requests begun from now on.
    void SetTransferTimeout(int milliseconds) { transferTimeoutMs_ = milliseconds; }

    static constexpr qint64 kDefaultMaxBytes = 64 * 1024 * 1024;
    static constexpr int kDefaultTransferTimeoutMs = 30000;
    static constexpr qint64 kLowSpeedBytes = 1024;

  signals:
    void DownloadProgress(qint32 bytesRead, qint32 totalSize, const QString& saveFile);
    void DownloadError(const QString& saveFile);
    void DownloadComplete(qint32 totalSize, const QString& saveFile);

  protected:
    void resizeEvent(QResizeEvent* event) override;

  private:
    void Finished(const QString& saveFile, const QByteArray& body);

    std::unique_ptr<HttpGetter> getter_;  // made at the first transfer
    std::function<void(const QString&)> reportStartFailure_;
    int transferTimeoutMs_ = kDefaultTransferTimeoutMs;
};

// The workflow's view of the component, which it places on its host window.
class DownloaderService final : public DownloadService {
  public:
    explicit DownloaderService(QWidget* host);
    void BeginDownload(const std::string& url, const std::string& saveFile,
                       int64_t maxBytes) override;
    Downloader* component() const { return downloader_; }

  private:
    QPointer<Downloader> downloader_;
};

}  // namespace brisolo
