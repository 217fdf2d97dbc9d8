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

// What a picture's header says: its size as the show puts it up (upright) and the EXIF
// orientation (1 to 8) that turns the stored pixels there.
struct PictureFacts {
    QSize upright;
    int orientation = 1;
};

// The facts of the named pictures; a picture whose header cannot be read is left out. From an
// archive's members or from the files of a folder.
std::map<std::string, PictureFacts> ArchivePictureFacts(const QString& archivePath,
                                                        const std::vector<std::string>& names);
std::map<std::string, PictureFacts> FolderPictureFacts(const QString& folder,
                                                       const std::vector<std::string>& names);

// "WIDTHxHEIGHT" (also with "X" or "×"), both at least 1; an invalid size otherwise.
QSize ParseFitSize(const QString& text);

struct FitOutcome {
    bool scaled = false;  // it was larger than the box
    bool turned = false;  // its EXIF orientation turned it
};

// The picture upright, scaled down to fit within the box (aspect ratio kept, smoothly) when it
// is larger, as a JPEG without an orientation tag, so that every viewer shows it as the show
// does. The data as they came when the picture is upright and fits already, or cannot be
// decoded.
QByteArray FitPicture(const QByteArray& data, const QSize& box, FitOutcome& outcome);

}  // namespace brisolo
