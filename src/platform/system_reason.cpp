#include "platform/system_reason.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/platform_texts.h"

namespace brisolo {

std::string ReasonText(int error) {
    switch (error) {
        case EACCES:
        case EPERM:
            return platform_texts::kNoWritePermission;
        case EROFS:
            return platform_texts::kReadOnlyDrive;
        case ENOSPC:
            return platform_texts::kDriveFull;
        case EDQUOT:
            return platform_texts::kQuotaUsedUp;
        case EIO:
            return platform_texts::kDriveIoError;
        case EFBIG:
            return platform_texts::kFileTooLarge;
        case EMFILE:
        case ENFILE:
            return platform_texts::kTooManyOpenFiles;
        case ENOMEM:
            return platform_texts::kOutOfMemory;
        case EMLINK:
            return platform_texts::kFolderFull;
        case ENOTDIR:
            return platform_texts::kNotAFolderOnPath;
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
