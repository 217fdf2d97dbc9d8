#pragma once

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QWidget>

#include "app/app_context.h"

namespace brisolo {

// The notice about sounds: a small light-yellow tool window over the main window. Its
// switch keeps it from opening again; closing it always stores the switch's state.
class NoticeWindow : public QWidget {
    Q_OBJECT

  public:
    NoticeWindow(AppContext& app, QWidget* owner);

    // The window's colour as the program writes colours: red in the low byte.
    static constexpr uint32_t kBackColor = 0x00C0FFFF;

  protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

  private:
    AppContext& app_;
    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QCheckBox* sevCheck1 = nullptr;
    QPushButton* Command1 = nullptr;
    bool placed_ = false;
};

}  // namespace brisolo
