#pragma once

#include <string>
#include <utility>

namespace brisolo {

// A failing platform operation throws this; the number is the run-time error
// number the error report shows (53 file not found, 380 invalid value, 6 overflow ...).
struct PlatformError {
    int number;
};

// The error number that the report passes over without a word.
inline constexpr int kSilentErrorNumber = 484;

// Well-known error numbers used by our adapters.
namespace errnum {
inline constexpr int kOverflow = 6;
inline constexpr int kTypeMismatch = 13;
inline constexpr int kFileNotFound = 53;
inline constexpr int kBadPicture = 481;  // "invalid picture": a file that does not decode
inline constexpr int kInvalidValue = 380;
}  // namespace errnum

enum class ErrorAnswer { Abort, Retry, Ignore };

// The message box behind the report, so that tests can script the answers.
class ErrorDialog {
  public:
    virtual ~ErrorDialog() = default;
    // Shows text with the title "FEHLER", a critical icon and Abort/Retry/Ignore, as a box
    // of the window named form, whose routine failed.
    virtual ErrorAnswer Ask(const std::string& form, const std::string& text) = 0;
};

// One routine's error report: "Fehler in Form " + form + location + number.
// Run() executes one operation; it returns false when the routine must leave (Abort).
// Retry and Ignore both go on with the next operation, as the report promises.
class ErrorReport {
  public:
    ErrorReport(ErrorDialog& dialog, std::string form, std::string location)
        : dialog_(dialog), form_(std::move(form)), location_(std::move(location)) {}

    template <class Op>
    bool Run(Op&& op) {
        try {
            std::forward<Op>(op)();
            return true;
        } catch (const PlatformError& e) {
            return Report(e.number);
        }
    }

    // Reports a failure that was caught elsewhere; false means Abort.
    bool Report(int number);

    std::string MessageFor(int number) const;
    bool aborted() const { return aborted_; }

  private:
    ErrorDialog& dialog_;
    std::string form_;
    std::string location_;
    bool aborted_ = false;
};

}  // namespace brisolo
