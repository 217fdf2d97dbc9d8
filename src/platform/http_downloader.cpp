#include "platform/http_downloader.h"
#include "platform/logging.h"

#include <QMessageBox>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSaveFile>
#include <QTimer>
#include <QUrl>
#include <limits>

namespace brisolo {

namespace {
qint32 Clamp32(qint64 v) {
    if (v < 0) return 0;
    return static_cast<qint32>(std::min<qint64>(v, std::numeric_limits<qint32>::max()));
}
}  // namespace

Downloader::Downloader(QWidget* parent)
    : QWidget(parent), network_(new QNetworkAccessManager(this)) {
    setObjectName("Downloader2");
    // A component, not a control: it lies just outside its owner's client area, where it
    // is neither seen nor clicked, yet still gets the resize events that keep it 32 x 32.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    move(-64, -64);
    SizeIt();
    reportStartFailure_ = [this](const QString& text) {
        QMessageBox::information(parentWidget(), QStringLiteral("Brisolo"), text);
    };
}

Downloader::~Downloader() {
    // Replies still running must not call back into a half-destroyed object.
    for (auto it = pending_.begin(); it != pending_.end(); ++it) {
        it.key()->disconnect(this);
        it.key()->abort();
    }
}

void Downloader::SetStartFailureReporter(std::function<void(const QString&)> report) {
    reportStartFailure_ = std::move(report);
}

void Downloader::SizeIt() {
    // Pixels are device-independent in Qt, so 32 by 32 is the same at every DPI.
    if (width() != 32 || height() != 32) resize(32, 32);
}

void Downloader::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    SizeIt();
}

bool Downloader::BeginDownload(const QString& url, const QString& saveFile, qint64 maxBytes) {
    const QUrl address(url, QUrl::StrictMode);
    const QString scheme = address.scheme().toLower();
    if (!address.isValid() || address.host().isEmpty() ||
        (scheme != QLatin1String("http") && scheme != QLatin1String("https"))) {
        // 5 "invalid procedure call": the same number the old component reported here.
        if (reportStartFailure_) {
            reportStartFailure_(QStringLiteral("5:Error in call to BeginDownload()"));
        }
        return false;
    }
    QNetworkRequest request(address);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute,
                         QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    request.setRawHeader("Cache-Control", "no-cache");
    request.setRawHeader("Pragma", "no-cache");
    // A server that stalls must not keep a check pending for ever.
    request.setTransferTimeout(transferTimeoutMs_);
    // The address we were given names the server we trust with the answer.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::SameOriginRedirectPolicy);
    QNetworkReply* reply = network_->get(request);
    pending_.insert(reply, Pending{saveFile, maxBytes});

    // A server that sends a byte now and then escapes the transfer timeout; one that sends
    // less than kLowSpeedBytes in a whole timeout span has failed all the same.
    auto* pace = new QTimer(reply);
    connect(pace, &QTimer::timeout, this, [this, reply] {
        auto it = pending_.find(reply);
        if (it == pending_.end()) return;
        if (it->received - it->receivedAtLastLook < kLowSpeedBytes) {
            reply->abort();
            return;
        }
        it->receivedAtLastLook = it->received;
    });
    pace->start(transferTimeoutMs_);

    connect(reply, &QNetworkReply::downloadProgress, this,
            [this, reply](qint64 received, qint64 total) {
                auto it = pending_.find(reply);
                if (it == pending_.end()) return;
                it->received = received;
                if (received > it->maxBytes || total > it->maxBytes) {
                    // Stop reading at once instead of holding an unbounded body in memory.
                    it->tooLarge = true;
                    reply->abort();
                    return;
                }
                if (total > 0)
                    emit DownloadProgress(Clamp32(received), Clamp32(total), it->saveFile);
            });
    connect(reply, &QNetworkReply::finished, this, [this, reply] { Finished(reply); });
    return true;
}

void Downloader::Finished(QNetworkReply* reply) {
    reply->deleteLater();
    auto it = pending_.find(reply);
    if (it == pending_.end()) return;
    const Pending request = *it;
    pending_.erase(it);

    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    QByteArray body;
    if (reply->error() == QNetworkReply::NoError && !request.tooLarge && status >= 200 &&
        status < 300) {
        body = reply->readAll();
        if (body.size() > request.maxBytes) body.clear();
    }
    const qint32 total = Clamp32(body.size());
    if (total != 0) {
        // Written whole under a temporary name and renamed, so the file never holds a mix
        // of an old and a new body.
        QSaveFile file(request.saveFile);
        if (file.open(QIODevice::WriteOnly)) {
            // Only the user may change what was fetched for them, whatever their umask.
            file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
            file.write(body);
            file.commit();
        }
    } else {
        emit DownloadError(request.saveFile);
    }
    emit DownloadComplete(total, request.saveFile);
}

DownloaderService::DownloaderService(QWidget* host) : downloader_(new Downloader(host)) {
    QObject::connect(downloader_, &Downloader::DownloadError, downloader_,
                     [this](const QString& saveFile) {
                         qCDebug(lcUpdate) << "transfer failed:" << saveFile;
                         if (failed) failed(saveFile.toStdString());
                     });
    QObject::connect(downloader_, &Downloader::DownloadComplete, downloader_,
                     [this](qint32 total, const QString& saveFile) {
                         qCDebug(lcUpdate) << "transfer ended:" << saveFile << total << "bytes";
                         if (complete) complete(total, saveFile.toStdString());
                     });
}

void DownloaderService::BeginDownload(const std::string& url, const std::string& saveFile,
                                      int64_t maxBytes) {
    if (downloader_)
        downloader_->BeginDownload(QString::fromStdString(url), QString::fromStdString(saveFile),
                                   maxBytes);
}

}  // namespace brisolo
