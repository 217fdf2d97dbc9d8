#pragma once

#include <string>

namespace brisolo {

enum class MessageIcon { None, Information, Exclamation, Critical, Question };

// Plain message boxes behind a port, so that window tests can script and read them.
class MessagePort {
  public:
    virtual ~MessagePort() = default;
    // A box with a single OK button.
    virtual void Show(const std::string& title, const std::string& text, MessageIcon icon) = 0;
    // A box with Yes and No; true for Yes.
    virtual bool AskYesNo(const std::string& title, const std::string& text, MessageIcon icon) = 0;
};

}  // namespace brisolo
