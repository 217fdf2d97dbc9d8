#pragma once

#include <QPointer>
#include <QWidget>

#include "base/error_report.h"
#include "base/message_port.h"

namespace brisolo {

// The error report's box: "FEHLER", critical icon, Abort / Retry / Ignore, owned by the
// window whose routine failed.
class QtErrorDialog final : public ErrorDialog {
  public:
    ErrorAnswer Ask(const std::string& form, const std::string& text) override;
};

// Message boxes over QMessageBox, parented to the active window.
class QtMessagePort final : public MessagePort {
  public:
    void Show(const std::string& title, const std::string& text, MessageIcon icon) override;
    bool AskYesNo(const std::string& title, const std::string& text, MessageIcon icon) override;
};

}  // namespace brisolo
