// SPDX-License-Identifier: GPL-3.0-or-later
// Korvalin dial tester - UUCP lock files, as terminal programs and Qt's serial
// port keep them for a device they use.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

namespace kvl {

// A lock "LCK..<device>" holding the owner's process number as ten ASCII
// characters, right-aligned, and a newline. Held by this program from take()
// until release() or destruction.
class UucpLock {
public:
    UucpLock() = default;
    ~UucpLock() { release(); }
    UucpLock(UucpLock &&other) noexcept : m_path(std::move(other.m_path)) { other.m_path.clear(); }
    UucpLock &operator=(UucpLock &&other) noexcept;
    UucpLock(const UucpLock &) = delete;
    UucpLock &operator=(const UucpLock &) = delete;

    // The lock file name of a device path: "/dev/ttyUSB0" gives
    // "LCK..ttyUSB0", "/dev/pts/3" gives "LCK..pts_3".
    static std::string fileName(const std::string &devicePath);

    // Whether a live process holds a lock on the device in any of the
    // folders. A lock whose process is gone is stale and is removed, as the
    // programs that write such locks do themselves. A lock that cannot be
    // read or names no process counts as held. A held lock's file and the
    // process it names (0 when it names none) go to lockFile and holder.
    static bool heldByOther(const std::string &devicePath, const std::vector<std::string> &folders,
                            std::string *lockFile = nullptr, pid_t *holder = nullptr);

    // Takes the lock in the first folder that can be written. Nothing when
    // someone else holds it (now, or got it first); a lock that holds no
    // file when no folder can be written - the device is then used without
    // a lock of this program, since the locks of others were honoured.
    static std::optional<UucpLock> take(const std::string &devicePath,
                                        const std::vector<std::string> &folders);

    // The lock file while held, else empty.
    const std::string &path() const { return m_path; }
    void release();
    // Removes the lock file at path if it names this process; for a lock
    // whose holder cannot release it in time (it waits on a device).
    static void removeIfOwn(const std::string &path);

private:
    explicit UucpLock(std::string path) : m_path(std::move(path)) {}
    std::string m_path;
};

}  // namespace kvl
