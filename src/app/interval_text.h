#pragma once

#include <QLocale>
#include <QString>
#include <optional>

namespace brisolo {

// The interval field's text as seconds in the user's number format ("0,1" in German).
// Group separators are refused, so "0,1" never reads as 1 in an English locale.
inline std::optional<double> ParseIntervalSeconds(const QString& text, QLocale locale) {
    locale.setNumberOptions(locale.numberOptions() | QLocale::RejectGroupSeparator);
    bool ok = false;
    const double seconds = locale.toDouble(text.trimmed(), &ok);
    if (!ok) return std::nullopt;
    return seconds;
}

}  // namespace brisolo
