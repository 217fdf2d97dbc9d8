#pragma once

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QWidget>
#include <functional>

#include "base/settings_store.h"

namespace brisolo {

// The update window: the automatic-check switch and a button that checks at once.
// A modeless tool window of its owner; it deletes itself when closed.
class UpdateWindow : public QWidget {
    Q_OBJECT
  public:
    UpdateWindow(SettingsStore& settings, std::function<void()> checkNow, QWidget* owner);

    QCheckBox* sevCheck1 = nullptr;
    QPushButton* Command1 = nullptr;
    QLabel* Label1 = nullptr;

  protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

  private:
    int Tw(int twips) const;

    SettingsStore& settings_;
    std::function<void()> checkNow_;
    bool centred_ = false;
};

}  // namespace brisolo
