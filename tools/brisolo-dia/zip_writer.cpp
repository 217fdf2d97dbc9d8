/*
 * Streams members through libarchive into a QSaveFile, which collects them in a temporary file
 * until it is committed. The order is constructor, AddFile for each member, then Finish once;
 * Finish gives up the archive handle, so nothing can be added after it. The first failure sets
 * failed, and from then on AddFile and Finish return false at once, leaving error_ with the text
 * of that failure.
 */
#include "brisolo-dia/zip_writer.h"

#include <archive.h>
#include <archive_entry.h>

#include <QSaveFile>

namespace brisolo {

struct ZipWriter::Impl {
    QSaveFile file;
    archive* a = nullptr;
    bool failed = false;

    // libarchive calls this with the Impl pointer given to archive_write_open2. A short write is
    // reported as -1, which makes the libarchive call in progress fail.
    static la_ssize_t Write(archive*, void* self, const void* buf, size_t n) {
        auto* impl = static_cast<Impl*>(self);
        const qint64 done = impl->file.write(static_cast<const char*>(buf), qint64(n));
        if (done != qint64(n)) return -1;
        return la_ssize_t(n);
    }
};

ZipWriter::ZipWriter(const QString& path) : impl_(std::make_unique<Impl>()) {
    impl_->file.setFileName(path);
    if (!impl_->file.open(QIODevice::WriteOnly)) {
        error_ = impl_->file.errorString();
        impl_->failed = true;
        return;
    }
    impl_->a = archive_write_new();
    archive_write_set_format_zip(impl_->a);
    archive_write_set_options(impl_->a, "zip:hdrcharset=UTF-8");
    // Output in whole blocks of its own size is pointless for a file; write as it comes.
    archive_write_set_bytes_in_last_block(impl_->a, 1);
    if (archive_write_open2(impl_->a, impl_.get(), nullptr, &Impl::Write, nullptr, nullptr) !=
        ARCHIVE_OK) {
        error_ = QString::fromUtf8(archive_error_string(impl_->a));
        impl_->failed = true;
    }
}

// Freeing an archive that is still open can call Write once more; impl_ is destroyed only after
// this body, so the file is still there.
ZipWriter::~ZipWriter() {
    if (impl_->a) archive_write_free(impl_->a);  // without Finish() the QSaveFile discards
}

bool ZipWriter::AddFile(const QString& name, const QByteArray& data, const QDateTime& modified) {
    if (impl_->failed) return false;
    archive_entry* e = archive_entry_new();
    const QByteArray utf8 = name.toUtf8();
    archive_entry_set_pathname_utf8(e, utf8.constData());
    archive_entry_set_filetype(e, AE_IFREG);
    archive_entry_set_perm(e, 0644);
    archive_entry_set_size(e, data.size());
    archive_entry_set_mtime(
        e, modified.isValid() ? modified.toSecsSinceEpoch() : QDateTime::currentSecsSinceEpoch(),
        0);
    // The data is written only if the header succeeded, and a count below data.size() is a failure
    // too.
    bool ok = archive_write_header(impl_->a, e) == ARCHIVE_OK &&
              archive_write_data(impl_->a, data.constData(), size_t(data.size())) == data.size();
    archive_entry_free(e);
    if (!ok) {
        error_ = QString::fromUtf8(archive_error_string(impl_->a));
        impl_->failed = true;
    }
    return ok;
}

bool ZipWriter::Finish() {
    if (impl_->failed) return false;
    // Closing writes the ZIP's central directory through Write, so it has to come before commit.
    // The error text belongs to the handle and is copied before the handle is freed.
    const bool closed = archive_write_close(impl_->a) == ARCHIVE_OK;
    if (!closed) error_ = QString::fromUtf8(archive_error_string(impl_->a));
    archive_write_free(impl_->a);
    // Cleared so that the destructor does not free the handle a second time.
    impl_->a = nullptr;
    if (!closed) {
        impl_->failed = true;
        return false;
    }
    if (!impl_->file.commit()) {
        error_ = impl_->file.errorString();
        impl_->failed = true;
        return false;
    }
    return true;
}

}  // namespace brisolo
