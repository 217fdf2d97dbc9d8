#include "platform/qt_deck_dialogs.h"

#include <QColorDialog>
#include <QDesktopServices>
#include <QFileDialog>
#include <QUrl>

#include "platform/platform_texts.h"

namespace brisolo {

std::optional<std::string> QtArchiveChooser::ChooseArchive(const std::string& startFolder) {
    QFileDialog dialog(parent_, platform_texts::kChooseDeckTitle,
                       QString::fromStdString(startFolder), platform_texts::kDeckFilter);
    dialog.setObjectName("CommonDialog1");
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
    return dialog.selectedFiles().constFirst().toStdString();
}

std::optional<int32_t> QtColourChooser::ChooseColour(int32_t current) {
    const QColor initial(current & 0xFF, (current >> 8) & 0xFF, (current >> 16) & 0xFF);
    const QColor chosen = QColorDialog::getColor(
        initial, parent_, platform_texts::kChooseColourTitle, QColorDialog::DontUseNativeDialog);
    if (!chosen.isValid()) return std::nullopt;
    return static_cast<int32_t>(chosen.red() | (chosen.green() << 8) | (chosen.blue() << 16));
}

bool QtAddressOpener::OpenAddress(const std::string& address) {
    const QUrl url(QString::fromStdString(address), QUrl::StrictMode);
    // QUrl keeps the scheme in lower case, so "HTTPS" passes too; an address without a scheme is
    // refused.
    if (!url.isValid() || (url.scheme() != "https" && url.scheme() != "http")) return false;
    return QDesktopServices::openUrl(url);
}

}  // namespace brisolo
