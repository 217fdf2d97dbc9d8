#include "platform/qt_dialogs.h"

#include <QApplication>
#include <QMessageBox>

#include "platform/platform_texts.h"

namespace brisolo {

namespace {
QMessageBox::Icon ToQt(MessageIcon icon) {
    switch (icon) {
        case MessageIcon::None:
            return QMessageBox::NoIcon;
        case MessageIcon::Information:
            return QMessageBox::Information;
        case MessageIcon::Exclamation:
            return QMessageBox::Warning;
        case MessageIcon::Critical:
            return QMessageBox::Critical;
        case MessageIcon::Question:
            return QMessageBox::Question;
    }
    // Reached only by a value outside the enumerators.
    return QMessageBox::NoIcon;
}

// Texts use the carriage return as their line break; Qt breaks lines at "\n".
QString Text(const std::string& text) {
    QString t = QString::fromStdString(text);
    // The pair must go first: replacing the lone '\r' first would turn "a\r\nb" into "a\n\nb", an
    // extra blank line.
    t.replace("\r\n", "\n");
    t.replace('\r', '\n');
    return t;
}

QWidget* Parent() {
    QWidget* w = QApplication::activeWindow();
    return (w && w->isVisible()) ? w : nullptr;
}

// The window of that name, the one on the screen if there are several; a window that is
// not on the screen yet (a show during its opening) still owns its boxes.
QWidget* WindowNamed(const QString& name) {
    QWidget* found = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w->objectName() != name) continue;
        if (w->isVisible()) return w;
        found = w;
    }
    return found;
}
}  // namespace

ErrorAnswer QtErrorDialog::Ask(const std::string& form, const std::string& text) {
    // Not the active window: which one is active follows the pointer on some desktops, and
    // a box of the show that no window owns would stand on its own behind it.
    QMessageBox box(QMessageBox::Critical, platform_texts::kErrorTitle, Text(text),
                    QMessageBox::Abort | QMessageBox::Retry | QMessageBox::Ignore,
                    WindowNamed(QString::fromStdString(form)));
    box.setObjectName("FEHLER");
    // Escape neither ends the interrupted routine nor repeats the step that failed.
    box.setEscapeButton(QMessageBox::Ignore);
    switch (box.exec()) {
        case QMessageBox::Abort:
            return ErrorAnswer::Abort;
        case QMessageBox::Retry:
            return ErrorAnswer::Retry;
        default:
            return ErrorAnswer::Ignore;
    }
}

void QtMessagePort::Show(const std::string& title, const std::string& text, MessageIcon icon) {
    QMessageBox box(ToQt(icon), QString::fromStdString(title), Text(text), QMessageBox::Ok,
                    Parent());
    box.exec();
}

bool QtMessagePort::AskYesNo(const std::string& title, const std::string& text, MessageIcon icon) {
    QMessageBox box(ToQt(icon), QString::fromStdString(title), Text(text),
                    QMessageBox::Yes | QMessageBox::No, Parent());
    // Escape or closing the box counts as No, since Qt takes the single No button as the escape
    // button.
    return box.exec() == QMessageBox::Yes;
}

}  // namespace brisolo
