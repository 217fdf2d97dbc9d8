#pragma once

#include <QByteArray>
#include <QSize>
#include <QString>
#include <map>
#include <string>
#include <vector>

namespace brisolo {

// The largest picture a standard screen shows whole; the show cuts a larger one at the edges.
inline constexpr int kScreenWidth = 1920, kScreenHeight = 1080;

// The stored sizes of the named pictures, read from their headers; a picture whose size cannot
// be read is left out. From an archive's members or from the files of a folder.
std::map<std::string, QSize> ArchivePictureSizes(const QString& archivePath,
                                                 const std::vector<std::string>& names);
std::map<std::string, QSize> FolderPictureSizes(const QString& folder,
                                                const std::vector<std::string>& names);

// "WIDTHxHEIGHT" (also with "X" or "×"), both at least 1; an invalid size otherwise.
QSize ParseFitSize(const QString& text);

// The picture scaled down to fit within the box, aspect ratio kept, smoothly, as a JPEG; the
// data as it came when it fits already or cannot be decoded. scaled tells which it was.
QByteArray FitPicture(const QByteArray& jpeg, const QSize& box, bool& scaled);

}  // namespace brisolo
