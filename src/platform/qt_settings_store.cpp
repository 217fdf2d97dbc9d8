#include "platform/qt_settings_store.h"

#include <QFile>
#include <QFileInfo>

#include "platform/system_reason.h"

namespace brisolo {

namespace {
QString Path(const std::string& section, const std::string& key) {
    return QString::fromStdString(section) + '/' + QString::fromStdString(key);
}

// A file we cannot have written: bytes that are no text, or lines that are neither a
// section, a key with a value, a comment nor blank.
bool LooksDamaged(const QByteArray& bytes) {
    if (bytes.contains('\0')) return true;
    const QString text = QString::fromUtf8(bytes);
    if (text.contains(QChar::ReplacementCharacter)) return true;
    for (const QString& raw : text.split('\n')) {
        const QString line = raw.trimmed();
        if (line.isEmpty() || line.startsWith(';') || line.startsWith('#')) continue;
        if (line.startsWith('[') && line.endsWith(']')) continue;
        if (line.contains('=')) continue;
        return true;
    }
    return false;
}

}  // namespace

QtSettingsStore::QtSettingsStore()
    : settings_(std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope,
                                            "Brisolo", "Brisolo")) {
    // Qt reads what it can of a damaged file and would drop the rest at the first write
    // (we write at start); keep the user's bytes beside it and go on with what was readable.
    QFile file(settings_->fileName());
    if (file.open(QIODevice::ReadOnly)) {
        const QByteArray bytes = file.readAll();
        file.close();
        if (settings_->status() != QSettings::NoError || LooksDamaged(bytes)) {
            const QString copy = settings_->fileName() + ".beschaedigt";
            QFile::remove(copy);
            QFile::copy(settings_->fileName(), copy);
        }
    }
}

QtSettingsStore::~QtSettingsStore() {
    if (writer_.joinable()) writer_.join();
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
    Sync();
}

void QtSettingsStore::WriteAll(const std::vector<Entry>& entries) {
    for (const Entry& e : entries)
        settings_->setValue(Path(e.section, e.key), QString::fromStdString(e.value));
    // Each write through locks, writes and flushes the whole file to disk: once for all.
    Sync();
}

void QtSettingsStore::Sync() {
    settings_->sync();
    if (settings_->status() == QSettings::NoError) {
        problem_.clear();
        return;
    }
    // Qt only says that the file could not be written; trying in its folder tells why.
    const int error = WriteErrorIn(QFile::encodeName(QFileInfo(FileName()).path()).toStdString());
    problem_ = error ? ReasonText(error) : "unbekannter Fehler";
}

void QtSettingsStore::WriteAllSoon(const std::vector<Entry>& entries) {
    for (const Entry& e : entries)
        settings_->setValue(Path(e.section, e.key), QString::fromStdString(e.value));
    if (writer_.joinable()) writer_.join();
    // QSettings objects of one process share the file's pending values under a lock of their
    // own: another object's sync writes these.
    writer_ = std::thread([] {
        QSettings(QSettings::NativeFormat, QSettings::UserScope, "Brisolo", "Brisolo").sync();
    });
}

}  // namespace brisolo
