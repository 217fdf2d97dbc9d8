#pragma once

#include <QObject>
#include <QTimer>
#include <functional>
#include <memory>

#include "app/app_context.h"
#include "update/update_workflow.h"

namespace brisolo {

// The update check as the main window runs it: the workflow over the context's probe,
// transfers, files, signature check and launcher, the host's update timer and message boxes.
class UpdateController : public QObject {
    Q_OBJECT
  public:
    // closeHost closes the host window; the updater has been started at that point.
    // openInfoPage opens the vendor's information page.
    UpdateController(AppContext& app, QTimer* timer, std::function<void()> closeHost,
                     std::function<void()> openInfoPage, QObject* parent);
    ~UpdateController() override;

    void mupdaten();
    // The update window's check button.
    void CheckNow();

  private:
    class Adapters;
    std::unique_ptr<Adapters> adapters_;
    std::unique_ptr<UpdateWorkflow> workflow_;
};

}  // namespace brisolo
