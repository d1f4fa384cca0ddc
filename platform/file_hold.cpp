#include "platform/file_hold.h"

#include <QFile>

#include <cerrno>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace platform {

namespace {

int OpenForReading(const QString& path)
{
    if (path.isEmpty())
        return -1;
    return ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
}

}  // namespace

TFileHold::TFileHold(const QString& path) : handle_(OpenForReading(path))
{
    if (handle_ < 0)
        return;
    // IsFileHeld takes its exclusive lock only for a moment; never waited
    // for without bound, as a window is being shown.
    bool held = false;
    for (int tries = 0; !held && tries < 50; ++tries) {
        held = ::flock(handle_, LOCK_SH | LOCK_NB) == 0;
        if (!held && errno != EWOULDBLOCK && errno != EINTR)
            break;
        if (!held)
            ::usleep(1000);
    }
    if (!held) {
        ::close(handle_);
        handle_ = -1;
    }
}

TFileHold::~TFileHold()
{
    // Closing the last descriptor releases the lock.
    if (handle_ >= 0)
        ::close(handle_);
}

bool IsFileHeld(const QString& path)
{
    const int handle = OpenForReading(path);
    if (handle < 0)
        return false;
    // A lock is per open file, so a hold of this very process answers too.
    const bool free = ::flock(handle, LOCK_EX | LOCK_NB) == 0;
    const bool held = !free && errno == EWOULDBLOCK;
    ::close(handle);
    return held;
}

}  // namespace platform
