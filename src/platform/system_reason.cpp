#include "platform/system_reason.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace brisolo {

std::string ReasonText(int error) {
    switch (error) {
        case EACCES:
        case EPERM:
            return "keine Berechtigung zum Schreiben";
        case EROFS:
            return "das Laufwerk ist schreibgeschützt";
        case ENOSPC:
            return "das Laufwerk ist voll";
        case EDQUOT:
            return "der zugeteilte Speicherplatz ist aufgebraucht";
        case EIO:
            return "Ein-/Ausgabefehler des Laufwerks";
        case EFBIG:
            return "eine Datei ist zu groß für das Dateisystem";
        case EMFILE:
        case ENFILE:
            return "zu viele offene Dateien";
        case ENOMEM:
            return "nicht genug Arbeitsspeicher";
        case EMLINK:
            return "zu viele Einträge im Ordner";
        case ENOTDIR:
            return "ein Teil des Pfades ist kein Ordner";
        default:
            return std::strerror(error);
    }
}

int WriteErrorIn(const std::string& folder) {
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return errno;
    std::string probe = folder + "/.schreibprobe-XXXXXX";
    const int fd = ::mkstemp(probe.data());
    if (fd < 0) return errno;
    // A full drive may take the name and refuse the bytes, or take them until they are flushed.
    const std::string block(4096, '\0');
    int error = 0;
    if (::write(fd, block.data(), block.size()) != static_cast<ssize_t>(block.size()) ||
        ::fsync(fd) != 0)
        error = errno ? errno : ENOSPC;
    ::close(fd);
    ::unlink(probe.c_str());
    return error;
}

}  // namespace brisolo
