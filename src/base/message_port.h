#pragma once

#include <deque>
#include <string>
#include <vector>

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

// Keeps every box it was asked to show and answers Yes/No from a script (No once it runs
// out): the boxes wherever no person answers, as in the tests.
class RecordingMessages final : public MessagePort {
public:
    struct Shown {
        std::string title, text;
        MessageIcon icon;
    };
    std::vector<Shown> shown;
    std::deque<bool> answers;

    void Show(const std::string& title, const std::string& text, MessageIcon icon) override {
        shown.push_back({title, text, icon});
    }
    bool AskYesNo(const std::string& title, const std::string& text, MessageIcon icon) override {
        shown.push_back({title, text, icon});
        if (answers.empty()) return false;
        const bool a = answers.front();
        answers.pop_front();
        return a;
    }
};

}  // namespace brisolo
