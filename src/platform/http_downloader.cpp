#include "platform/http_downloader.h"

#include <QFile>
#include <QMessageBox>
#include <QTimer>
#include <QUrl>
#include <filesystem>
#include <limits>

#include "platform/file_system.h"
#include "platform/logging.h"
#include "platform/shared_library.h"

namespace brisolo {

namespace {
qint32 Clamp32(qint64 v) {
    if (v < 0) return 0;
    return static_cast<qint32>(std::min<qint64>(v, std::numeric_limits<qint32>::max()));
}
}  // namespace

Downloader::Downloader(QWidget* parent) : QWidget(parent) {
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

// Transfers still running end with the getter, without calling back into a half-destroyed
// object.
Downloader::~Downloader() { getter_.reset(); }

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
    if (!getter_) getter_ = MakeHttpGetter();
    if (!getter_) {
        // Without the network module no transfer gets under way: it fails as one that did.
        QTimer::singleShot(0, this, [this, saveFile] { Finished(saveFile, {}); });
        return true;
    }
    HttpGetRequest get;
    get.address = address;
    get.transferTimeoutMs = transferTimeoutMs_;
    get.maxBytes = maxBytes;
    get.lowSpeedBytes = kLowSpeedBytes;
    get.progress = [this, saveFile](qint64 received, qint64 total) {
        emit DownloadProgress(Clamp32(received), Clamp32(total), saveFile);
    };
    get.finished = [this, saveFile](const QByteArray& body) { Finished(saveFile, body); };
    getter_->Get(std::move(get));
    return true;
}

void Downloader::Finished(const QString& saveFile, const QByteArray& body) {
    qint32 total = Clamp32(body.size());
    if (total != 0) {
        const PrivateWrite written =
            WritePrivateFile(QFile::encodeName(saveFile).toStdString(),
                             std::string_view(body.constData(), static_cast<size_t>(body.size())));
        if (written != PrivateWrite::Ok) {
            qCDebug(lcUpdate) << "not saved:" << saveFile
                              << (written == PrivateWrite::NotPrivate
                                      ? "others may write to its folder"
                                      : "the file system refused it");
            total = 0;
        }
    }
    if (total == 0) emit DownloadError(saveFile);
    emit DownloadComplete(total, saveFile);
}

// The module in lib/brisolo/ beside the executable's bin/, by its whole path: a dlopen through
// a wrapper (the sanitizers' runtime has one) searches the wrapper's run path, not the program's.
static std::string HttpModulePath() {
    std::error_code ec;
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) return "libbrisolo_http.so";
    return (exe.parent_path() / ".." / BRISOLO_PRIVATE_LIBDIR / "libbrisolo_http.so")
        .lexically_normal()
        .string();
}

std::unique_ptr<HttpGetter> MakeHttpGetter() {
    static const SharedLibrary module(HttpModulePath().c_str());
    decltype(&brisolo_make_http_getter) make = nullptr;
    if (!module.Resolve(make, "brisolo_make_http_getter")) return nullptr;
    return std::unique_ptr<HttpGetter>(make());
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
