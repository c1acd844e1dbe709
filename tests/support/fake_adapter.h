// SPDX-License-Identifier: GPL-3.0-or-later
// Korvalin dial tester tests - a pseudo-terminal posing as a serial adapter,
// with modem-control lines and a driver that may refuse a speed, answer
// slowly or stop answering.
#pragma once

#include <sys/types.h>
#include <termios.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

#include "tests/support/pseudo_terminal.h"

namespace kvl::test {

// A pseudo-terminal has no modem lines. A test program that uses this class
// includes tests/support/fake_adapter_routing.h once, which defines its own
// ioctl() and tcsetattr(); the code under test then calls those instead of
// the C library's, as calls of ioctlCall and tcsetattrCall (and open(), as openCall, which
// may refuse the device): for the slave of a FakeAdapter the
// modem-line requests (TIOCMGET, TIOCMBIS, TIOCMBIC, TIOCMSET) act on lines kept here, and a
// refused speed is not applied. Every other descriptor and request goes straight to the system.
class FakeAdapter {
public:
    FakeAdapter();
    ~FakeAdapter();
    FakeAdapter(const FakeAdapter &) = delete;
    FakeAdapter &operator=(const FakeAdapter &) = delete;

    bool ok() const { return m_pty.ok(); }
    const std::string &path() const { return m_pty.slavePath(); }
    int master() const { return m_pty.master(); }

    // The outputs (TIOCM_RTS, TIOCM_DTR) as the adapter drives them now.
    int outputs() const;
    // As the last program or the kernel's open left them.
    void setOutputs(int bits);
    // TIOCM_CD, TIOCM_DSR, TIOCM_RI as the wiring returns them.
    void setInputs(int bits);
    // Every output change asked for, as the bits after it.
    std::vector<int> outputHistory() const;
    // The driver cannot run at this speed: a tcsetattr that asks for it
    // sets everything else and keeps the speed it had (as tcsetattr may).
    void refuseSpeed(speed_t speed);

    // Every request that reaches the driver (the modem lines, the line
    // settings), or only those that set the line settings, hangs until
    // answerAgain(), as on a USB adapter that stopped answering; or each
    // takes the given time, as on a slow one.
    enum class Requests { All, Settings };
    void stopAnswering(Requests which = Requests::All);
    void answerAgain();
    void delayRequests(std::chrono::milliseconds delay);
    // Waits until a request hangs, at most the given time.
    bool awaitHangingRequest(std::chrono::milliseconds patience) const;
    // Requests that reached the driver so far.
    int requests() const;
    // Every open of the device fails with this errno, as the kernel answers
    // a user outside the device's group (EACCES) or an open of a tty that
    // another program made exclusive (EBUSY); 0 lets opens through again.
    void refuseOpen(int error);

    // What the test program's ioctl() and tcsetattr() do.
    static int ioctlCall(int fd, unsigned long request, void *argument);
    static int tcsetattrCall(int fd, int action, const termios *settings);
    // What the test program's open() does.
    static int openCall(const char *path, int flags, mode_t mode);

private:
    // The adapter behind a descriptor, or nullptr; one found stays alive
    // until leave(), also while its request hangs.
    static FakeAdapter *enter(int fd);
    void leave();
    // A request reaches the driver: waits as the driver does.
    void answer(Requests kind);
    bool applyModemRequest(unsigned long request, int *bits);
    void adjustSettings(int fd, termios &requested) const;

    PseudoTerminal m_pty;
    dev_t m_device = 0;
    mutable std::mutex m_mutex;
    int m_outputs = 0;
    int m_inputs = 0;
    std::vector<int> m_history;
    bool m_refuse = false;
    speed_t m_refused = B0;
    mutable std::condition_variable m_changed;
    bool m_hanging = false;
    Requests m_hangs = Requests::All;
    int m_hangingNow = 0;
    int m_inside = 0;
    int m_requests = 0;
    std::chrono::milliseconds m_delay{0};
    int m_openError = 0;
};

// Puts a terminal into the state another program left it in: 115200 baud,
// cooked, echoing; with hangUpOnClose the driver was also asked to drop the
// modem lines at close (HUPCL). False when the terminal refused.
bool setForeignSettings(int master, bool hangUpOnClose);
termios settingsOf(int master);
// The termios fields in which two settings differ ("iflag cflag speed "),
// empty when none.
std::string settingsDifferences(const termios &was, const termios &now);

}  // namespace kvl::test
