#pragma once

#include <QComboBox>
#include <QLabel>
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

// The interval field: an editable choice list that screen readers announce by its label.
// Qt's own combo box gives them its current text as its name on Linux, so the field was
// heard as "5" with nothing to say what the number is for.
class IntervalBox final : public QComboBox {
    Q_OBJECT

  public:
    explicit IntervalBox(QWidget* parent);
    // The label names the box and its editor, and is the box's buddy.
    void TieLabel(QLabel* label);
};

}  // namespace brisolo
