#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <memory>

namespace brisolo {

// Writes a ZIP archive of plain files. The archive appears under its name only when
// Finish() succeeded, so a failed run never leaves half a deck behind.
class ZipWriter {
  public:
    explicit ZipWriter(const QString& path);
    ~ZipWriter();
    ZipWriter(const ZipWriter&) = delete;
    ZipWriter& operator=(const ZipWriter&) = delete;

    // modified: the member's time stamp; the current time when invalid.
    bool AddFile(const QString& name, const QByteArray& data, const QDateTime& modified = {});
    bool Finish();
    QString ErrorText() const { return error_; }

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    QString error_;
};

}  // namespace brisolo
