// SPDX-License-Identifier: GPL-3.0-or-later
// Korvalin dial tester - taking a serial device only when no one else uses it,
// and giving it back as it was found.
#pragma once

#include <atomic>
#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include <sys/types.h>

#include "contacts/saved_line_state.h"
#include "contacts/system_roots.h"
#include "contacts/uucp_lock.h"
#include "platform/port_report.h"

namespace kvl {

// An open descriptor of a device that this program alone holds, with the
// device's settings and modem-control outputs as they were at the open.
// Destroying the claim puts them back, closes the device and releases every
// lock.
//
// Taking a device comes in two steps. reserve() decides, without opening
// the device, whether it may be taken, and takes this program's locks; it
// never waits on the device. open() opens it and reads what has to be put
// back: on a USB adapter every one of those calls is a request to the
// adapter, which hangs when the adapter stops answering, so it belongs on a
// thread that may wait.
class PortClaim {
public:
    using Clock = std::chrono::steady_clock;
    // Set by whoever holds a device once it lets go of it; from then on the
    // device is being given back, and this program may take it again as soon
    // as that is done.
    using LetGo = std::shared_ptr<std::atomic<bool>>;

    // A device that may be taken: nobody else uses it, this program's lock
    // file is in place and the device counts as this program's until the
    // reservation, or the claim opened from it, ends.
    class Reservation {
    public:
        Reservation(Reservation &&) noexcept = default;
        Reservation &operator=(Reservation &&) noexcept = default;
        ~Reservation();
        const std::string &devicePath() const { return m_path; }

    private:
        friend class PortClaim;
        Reservation(std::string path, dev_t device, UucpLock lock, LetGo owner)
            : m_path(std::move(path)),
              m_device(device),
              m_owner(std::move(owner)),
              m_lock(std::move(lock)) {}
        std::string m_path;
        dev_t m_device = 0;
        // Cleared once the lock and the device are released.
        LetGo m_owner;
        UucpLock m_lock;
    };

    // Nothing when the device is missing, is no terminal, carries the system
    // console, or is used by another program: that program's UUCP lock or
    // one of its descriptors tells so. Nothing of such a device is changed.
    // A device this program still holds or is still giving back is refused
    // too. owner is the new holder's own flag; why, if given, is told the
    // reason of a refusal.
    static std::optional<Reservation> reserve(const std::string &devicePath,
                                              const SystemRoots &roots, LetGo owner,
                                              PortRefusal *why = nullptr);
    // Waits until the device has been given back if its holder in this
    // program has let go of it, at most until the given instant; false if
    // it is still being given back then. True at once for any other device.
    static bool awaitReturn(const std::string &devicePath, Clock::time_point until);
    // Opens the reserved device and saves its state. Nothing when it cannot
    // be opened, has been replaced since, or another program's lock on the
    // device or the tty's exclusive flag tells that it is in use. May wait
    // on the device as long as the driver does. why, if given, is told the
    // reason of a refusal.
    static std::unique_ptr<PortClaim> open(Reservation reservation, PortRefusal *why = nullptr);

    // The same for every device that owner held.
    static bool awaitReturn(const LetGo &owner, Clock::time_point until);
    // At the end of the program, for the devices of owner still being given
    // back (a request to the adapter hangs): their lock files are removed
    // now, since the program that they name is ending. The devices stay
    // this program's until they are back.
    static void abandonLocks(const LetGo &owner);

    ~PortClaim();
    PortClaim(const PortClaim &) = delete;
    PortClaim &operator=(const PortClaim &) = delete;

    int fd() const { return m_fd; }
    const SavedLineState &saved() const { return m_saved; }

private:
    PortClaim(int fd, Reservation reservation, SavedLineState saved)
        : m_reservation(std::move(reservation)), m_fd(fd), m_saved(saved) {}
    // Destroyed last: the lock file and this program's hold of the device
    // go once the device is closed.
    Reservation m_reservation;
    int m_fd = -1;
    SavedLineState m_saved;
};

}  // namespace kvl
