#include "app/update_controller.h"

#include <QWidget>

#include "platform/ed25519_signature.h"
#include "platform/http_downloader.h"
#include "platform/ping_host.h"
#include "platform/update_file_ops.h"
#include "platform/updater_process.h"

namespace brisolo {

namespace {

class QtUpdateTimer final : public UpdateTimer {
  public:
    explicit QtUpdateTimer(QTimer* timer) : timer_(timer) {}
    void SetEnabled(bool enabled) override {
        if (enabled)
            timer_->start();
        else
            timer_->stop();
    }
    bool IsEnabled() const override { return timer_->isActive(); }
    void SetInterval(int ms) override { timer_->setInterval(ms); }

  private:
    QTimer* timer_;
};

class MessageDialogs final : public UpdateDialogs {
  public:
    explicit MessageDialogs(MessagePort& messages) : messages_(messages) {}
    bool AskYesNo(const std::string& title, const std::string& text) override {
        return messages_.AskYesNo(title, text, MessageIcon::None);
    }
    void ShowInformation(const std::string& title, const std::string& text) override {
        messages_.Show(title, text, MessageIcon::Information);
    }
    void ShowWarning(const std::string& title, const std::string& text) override {
        messages_.Show(title, text, MessageIcon::Exclamation);
    }

  private:
    MessagePort& messages_;
};

}  // namespace

class UpdateController::Adapters {
  public:
    Adapters(QTimer* timer, MessagePort& messages, Downloader& downloader)
        : timerPort(timer), dialogs(messages), downloads(downloader) {}

    IcmpProbe probe;
    QtUpdateTimer timerPort;
    MessageDialogs dialogs;
    DownloaderPort downloads;
    DiskUpdateFiles files;
    SodiumSignatureVerifier verifier;
    DetachedUpdaterLauncher launcher;
};

UpdateController::UpdateController(QWidget* host, QTimer* timer, Services services)
    : QObject(host) {
    downloader_ = new Downloader(host);
    MessagePort& messages = services.messages;
    downloader_->SetStartFailureReporter([&messages](const QString& text) {
        messages.Show("Brisolo", text.toStdString(), MessageIcon::None);
    });
    adapters_ = std::make_unique<Adapters>(timer, messages, *downloader_);
    workflow_ = std::make_unique<UpdateWorkflow>(
        services.state, services.settings,
        UpdatePorts{adapters_->probe, adapters_->downloads, adapters_->timerPort,
                    adapters_->dialogs, adapters_->files, adapters_->verifier, adapters_->launcher,
                    std::move(services.closeHost)},
        services.dataFolder);

    connect(downloader_, &Downloader::DownloadComplete, this,
            [this](qint32 total, const QString& saveFile) {
                workflow_->DownloadComplete(total, saveFile.toStdString());
            });
    connect(downloader_, &Downloader::DownloadError, this,
            [this](const QString& saveFile) { workflow_->DownloadError(saveFile.toStdString()); });
}

UpdateController::~UpdateController() = default;

void UpdateController::mupdaten() { workflow_->mupdaten(); }

void UpdateController::CheckNow() { workflow_->CheckNow(); }

}  // namespace brisolo
