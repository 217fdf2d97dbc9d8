#include "platform/qt_settings_store.h"

#include <QFile>
#include <QFileInfo>

namespace brisolo {

namespace {
QString Path(const std::string& section, const std::string& key) {
    return QString::fromStdString(section) + '/' + QString::fromStdString(key);
}
}  // namespace

QtSettingsStore::QtSettingsStore()
    : settings_(std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope,
                                            "Brisolo", "Brisolo")) {
    if (settings_->status() == QSettings::FormatError) {
        // A damaged file would be overwritten by the first write; keep a copy of it so that
        // nothing the user had is lost, and go on with the defaults.
        const QString file = settings_->fileName();
        const QString copy = file + ".beschaedigt";
        QFile::remove(copy);
        QFile::copy(file, copy);
        QFile::remove(file);
        settings_ = std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope,
                                                "Brisolo", "Brisolo");
    }
}

std::string QtSettingsStore::Read(const std::string& section, const std::string& key,
                                  const std::string& defaultValue) {
    const QVariant value = settings_->value(Path(section, key));
    if (!value.isValid()) return defaultValue;
    return value.toString().toStdString();
}

void QtSettingsStore::Write(const std::string& section, const std::string& key,
                            const std::string& value) {
    settings_->setValue(Path(section, key), QString::fromStdString(value));
    // Another process (the updater) reads the store while we run: write through at once.
    settings_->sync();
}

}  // namespace brisolo
