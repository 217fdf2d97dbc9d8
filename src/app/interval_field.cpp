#include "app/interval_field.h"

#include "show/interval_text.h"

namespace brisolo {

std::optional<double> ParseIntervalSeconds(const QString& text) {
    return ParseIntervalSeconds(text.toStdString());
}

bool IsUsableInterval(const QString& text) { return IsUsableIntervalText(text.toStdString()); }

QString IntervalRefusal(const QLocale& locale) {
    return QString::fromStdString(IntervalRefusalText(locale.decimalPoint().toStdString()));
}

}  // namespace brisolo
