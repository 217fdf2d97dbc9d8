#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "base/clock.h"
#include "base/error_report.h"
#include "base/message_port.h"
#include "base/settings_store.h"

// Stand-ins for the ports of base/ that every test layer and the benchmarks use.
namespace brisolo {

// A clock that only moves when told to (tests, and pacing checks without waiting).
class FakeClock final : public Clock {
  public:
    explicit FakeClock(int64_t startUs = 0) : now_(startUs) {}
    int64_t NowUs() override { return now_; }
    void SleepUntilUs(int64_t us) override {
        if (us > now_) now_ = us;
    }
    void AdvanceUs(int64_t us) { now_ += us; }
    void AdvanceMs(int64_t ms) { now_ += ms * 1000; }

  private:
    int64_t now_;
};

// Answers from a script (Ignore once it runs out) and keeps every text it was shown:
// the box wherever no person answers, as in the tests.
class ScriptedErrorDialog final : public ErrorDialog {
  public:
    std::deque<ErrorAnswer> answers;
    std::vector<std::string> shown;
    std::vector<std::string> forms;  // the window each box belonged to
    ErrorAnswer Ask(const std::string& form, const std::string& text) override {
        shown.push_back(text);
        forms.push_back(form);
        if (answers.empty()) return ErrorAnswer::Ignore;
        const ErrorAnswer a = answers.front();
        answers.pop_front();
        return a;
    }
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

// A store in memory: the plainest stand-in, and what tests inspect.
class MemorySettingsStore final : public SettingsStore {
  public:
    std::string Read(const std::string& section, const std::string& key,
                     const std::string& defaultValue) override {
        auto it = values_.find({section, key});
        return it == values_.end() ? defaultValue : it->second;
    }
    void Write(const std::string& section, const std::string& key,
               const std::string& value) override {
        values_[{section, key}] = value;
        ++writes_;
    }
    bool Has(const std::string& section, const std::string& key) const {
        return values_.count({section, key}) != 0;
    }
    int writes() const { return writes_; }

  private:
    std::map<std::tuple<std::string, std::string>, std::string> values_;
    int writes_ = 0;
};

}  // namespace brisolo
