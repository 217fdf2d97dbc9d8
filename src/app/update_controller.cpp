#include "app/update_controller.h"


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
    Adapters(QTimer* timer, MessagePort& messages) : timerPort(timer), dialogs(messages) {}

    QtUpdateTimer timerPort;
    MessageDialogs dialogs;
};

UpdateController::UpdateController(AppContext& app, QTimer* timer, std::function<void()> closeHost,
                                   QObject* parent)
    : QObject(parent), adapters_(std::make_unique<Adapters>(timer, *app.messages)) {
    workflow_ = std::make_unique<UpdateWorkflow>(
        app.state, *app.settings,
        UpdatePorts{*app.probe, *app.downloads, adapters_->timerPort, adapters_->dialogs,
                    *app.updateFiles, *app.verifier, *app.launcher, std::move(closeHost)},
        app.paths.dataFolder);
    UpdateWorkflow* workflow = workflow_.get();
    app.downloads->failed = [workflow](const std::string& saveFile) {
        workflow->DownloadError(saveFile);
    };
    app.downloads->complete = [workflow](int32_t total, const std::string& saveFile) {
        workflow->DownloadComplete(total, saveFile);
    };
}

UpdateController::~UpdateController() = default;

void UpdateController::mupdaten() { workflow_->mupdaten(); }

void UpdateController::CheckNow() { workflow_->CheckNow(); }

}  // namespace brisolo
