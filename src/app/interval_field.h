#pragma once

#include <QLocale>
#include <QString>
#include <QValidator>
#include <optional>

namespace brisolo {

// The interval field's text as seconds in the user's number format ("0,1" in German).
std::optional<double> ParseIntervalSeconds(const QString& text, const QLocale& locale);
// True when the text is a number of seconds the show can time.
bool IsUsableInterval(const QString& text, const QLocale& locale);
// What the refusal to start a show with an unusable interval says.
QString IntervalRefusal(const QLocale& locale);

// Lets into the interval field only what is, or may with more typing become, a number of
// seconds in the validator's locale; letters and foreign separators never get in.
class IntervalValidator final : public QValidator {
    Q_OBJECT

  public:
    using QValidator::QValidator;
    State validate(QString& input, int& pos) const override;
};

}  // namespace brisolo
