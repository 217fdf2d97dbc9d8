#pragma once

#include <QObject>
#include <QTimer>
#include <functional>
#include <memory>
#include <string>

#include "base/app_state.h"
#include "base/message_port.h"
#include "base/settings_store.h"
#include "update/update_workflow.h"

class QWidget;

namespace brisolo {

class Downloader;

// The update check as the main window runs it: the workflow over the real probe, the
// download component (sitting on the host window), the signature check, the disk and the
// host's update timer and message boxes.
class UpdateController : public QObject {
    Q_OBJECT
  public:
    struct Services {
        AppState& state;
        SettingsStore& settings;
        MessagePort& messages;
        std::string dataFolder;
        // Closes the host window; the updater has been started at that point.
        std::function<void()> closeHost;
    };

    UpdateController(QWidget* host, QTimer* timer, Services services);
    ~UpdateController() override;

    void mupdaten();
    // The update window's check button.
    void CheckNow();

    Downloader* downloader() const { return downloader_; }
    const UpdateWorkflow& workflow() const { return *workflow_; }

  private:
    class Adapters;
    std::unique_ptr<Adapters> adapters_;
    Downloader* downloader_ = nullptr;
    std::unique_ptr<UpdateWorkflow> workflow_;
};

}  // namespace brisolo
