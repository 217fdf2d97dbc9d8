#pragma once

#include <QLocale>
#include <QString>
#include <optional>

namespace brisolo {

// The interval field's text as seconds; "," and "." both mark the decimals.
std::optional<double> ParseIntervalSeconds(const QString& text);
// True when the text is a number of seconds the show can time.
bool IsUsableInterval(const QString& text);
// What the refusal to start a show with an unusable interval says, with examples in the
// locale's number format.
QString IntervalRefusal(const QLocale& locale);

}  // namespace brisolo
