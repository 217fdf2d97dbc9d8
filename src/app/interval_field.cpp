#include "app/interval_field.h"

#include "show/interval_text.h"
#include "show/show_texts.h"

namespace brisolo {

std::optional<double> ParseIntervalSeconds(const QString& text, const QLocale& locale) {
    return ParseIntervalSeconds(text.toStdString(), locale.decimalPoint().toStdString());
}

bool IsUsableInterval(const QString& text, const QLocale& locale) {
    return ClassifyIntervalText(text.toStdString(), locale.decimalPoint().toStdString()) ==
           IntervalInput::Usable;
}

QString IntervalRefusal(const QLocale& locale) {
    return QString::fromStdString(
        show_texts::IntervalRefusalText(locale.decimalPoint().toStdString()));
}

QValidator::State IntervalValidator::validate(QString& input, int&) const {
    switch (ClassifyIntervalText(input.toStdString(), locale().decimalPoint().toStdString())) {
        case IntervalInput::Usable:
            return Acceptable;
        case IntervalInput::Unfinished:
            return Intermediate;
        case IntervalInput::Unusable:
            break;
    }
    return Invalid;
}

}  // namespace brisolo
