/*
 * Connects the update workflow to the services of the application context and to a QTimer. The
 * constructor wraps the timer in an adapter, hands it with the context's ports to the workflow,
 * then routes the downloads' failed and complete callbacks into that workflow. Afterwards the two
 * public calls just forward to it.
 */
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

}  // namespace

class UpdateController::Adapters {
  public:
    explicit Adapters(QTimer* timer) : timerPort(timer) {}

    QtUpdateTimer timerPort;
};

UpdateController::UpdateController(AppContext& app, QTimer* timer, std::function<void()> closeHost,
                                   std::function<void()> openInfoPage, QObject* parent)
    : QObject(parent), adapters_(std::make_unique<Adapters>(timer)) {
    // Needs adapters_ to exist already, since the ports take timerPort from it. The class declares
    // adapters_ before workflow_, so the workflow is destroyed first.
    workflow_ = std::make_unique<UpdateWorkflow>(
        app.state, *app.settings,
        UpdatePorts{*app.probe, *app.downloads, adapters_->timerPort, *app.messages,
                    *app.updateFiles, *app.verifier, *app.launcher, std::move(closeHost),
                    std::move(openInfoPage)},
        app.paths.dataFolder);
    UpdateWorkflow* workflow = workflow_.get();
    app.downloads->failed = [workflow](const std::string& saveFile) {
        workflow->DownloadError(saveFile);
    };
    app.downloads->complete = [workflow](int32_t total, const std::string& saveFile) {
        workflow->DownloadComplete(total, saveFile);
    };
}

// Defaulted here because unique_ptr needs the complete Adapters type to delete it, and the header
// only declares it.
UpdateController::~UpdateController() = default;

void UpdateController::mupdaten() { workflow_->mupdaten(); }

void UpdateController::CheckNow() { workflow_->CheckNow(); }

}  // namespace brisolo
