#include "app/interval_field.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QLineEdit>

#include "app/app_texts.h"
#include "show/interval_text.h"
#include "show/show_texts.h"

namespace brisolo {

std::optional<double> ParseIntervalSeconds(const QString& text) {
    return ParseIntervalSeconds(text.toStdString());
}

bool IsUsableInterval(const QString& text) { return IsUsableIntervalText(text.toStdString()); }

QString IntervalRefusal(const QLocale& locale) {
    return QString::fromStdString(
        show_texts::IntervalRefusalText(locale.decimalPoint().toStdString()));
}

namespace {

// A combo box as screen readers know it (its editor and its list as children, the list
// opened by its action), whose name is its accessible name and whose value is its text.
class IntervalBoxAccessible final : public QAccessibleWidget {
  public:
    explicit IntervalBoxAccessible(QComboBox* box)
        : QAccessibleWidget(box, QAccessible::ComboBox) {}

    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Value) return Box()->currentText();
        return QAccessibleWidget::text(t);
    }

    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        s.expandable = true;
        s.expanded = Box()->view()->isVisible();
        s.editable = Box()->isEditable();
        return s;
    }

    int childCount() const override { return Box()->lineEdit() ? 2 : 1; }

    QAccessibleInterface* child(int index) const override {
        if (index == 0) return QAccessible::queryAccessibleInterface(Box()->view());
        if (index == 1 && Box()->lineEdit())
            return QAccessible::queryAccessibleInterface(Box()->lineEdit());
        return nullptr;
    }

    int indexOfChild(const QAccessibleInterface* child) const override {
        if (!child) return -1;
        if (child->object() == Box()->view()) return 0;
        if (Box()->lineEdit() && child->object() == Box()->lineEdit()) return 1;
        return -1;
    }

    // The box is its editor's focus proxy, so the editor never has the focus itself; it is
    // where typing goes.
    QAccessibleInterface* focusChild() const override {
        return Box()->lineEdit() ? child(1) : nullptr;
    }

    QStringList actionNames() const override { return {showMenuAction(), pressAction()}; }

    void doAction(const QString& action) override {
        if (action != showMenuAction() && action != pressAction()) return;
        if (Box()->view()->isVisible())
            Box()->hidePopup();
        else
            Box()->showPopup();
    }

    QStringList keyBindingsForAction(const QString&) const override { return {}; }

  private:
    QComboBox* Box() const { return static_cast<QComboBox*>(widget()); }
};

QAccessibleInterface* IntervalBoxInterface(const QString& className, QObject* object) {
    if (className == QLatin1String(IntervalBox::staticMetaObject.className()) &&
        object->isWidgetType())
        return new IntervalBoxAccessible(static_cast<QComboBox*>(object));
    return nullptr;
}

}  // namespace

IntervalBox::IntervalBox(QWidget* parent) : QComboBox(parent) {
    static const bool installed = (QAccessible::installFactory(&IntervalBoxInterface), true);
    (void)installed;
    // Editable through a line edit of our own: setEditable would build the choice list's popup
    // at every start, while this builds it when the list first opens.
    setLineEdit(new QLineEdit(this));
}

void IntervalBox::TieLabel(QLabel* label) {
    label->setBuddy(this);
    setAccessibleName(label->text());
    lineEdit()->setAccessibleName(label->text());
    // The unit stands in the label after the field.
    setAccessibleDescription(app_texts::kSeconds);
    lineEdit()->setAccessibleDescription(app_texts::kSeconds);
}

}  // namespace brisolo
