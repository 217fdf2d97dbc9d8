#include "base/error_report.h"

namespace brisolo {

std::string ErrorReport::MessageFor(int number) const {
    return "Fehler in Form " + form_ + location_ + std::to_string(number);
}

bool ErrorReport::Report(int number) {
    if (number == kSilentErrorNumber) return true;
    if (dialog_.Ask(form_, MessageFor(number)) == ErrorAnswer::Abort) {
        aborted_ = true;
        return false;
    }
    return true;
}

}  // namespace brisolo
