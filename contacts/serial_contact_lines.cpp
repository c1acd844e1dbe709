// Korvalin dial tester - the contact lines over a real serial port (Linux).
#ifndef _WIN32
#include "contacts/serial_contact_lines.h"

#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include "contacts/modem_monitor.h"
#include "contacts/port_claim.h"
#include "contacts/port_names.h"
#include "contacts/tty_modem_status.h"

namespace kvl {

namespace {

int lineBit(ModemLine line) {
    switch (line) {
        case ModemLine::Dcd:
            return TIOCM_CD;
        case ModemLine::Dsr:
            return TIOCM_DSR;
        case ModemLine::Ri:
            return TIOCM_RI;
    }
    return 0;
}

// 300 baud 8N1, raw, no handshake of any kind: the lines carry contact
// levels, not data, and CTS must not hold anything up. CLOCAL so that a
// dial that opens nsi (DCD) is not taken for a hang-up.
bool applyLineSettings(int fd) {
    termios settings;
    if (tcgetattr(fd, &settings) != 0) return false;
    cfmakeraw(&settings);
    settings.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB | CSTOPB | CRTSCTS);
    settings.c_cflag |= CS8 | CLOCAL | CREAD;
    settings.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | IXANY);
    settings.c_cc[VMIN] = 0;
    settings.c_cc[VTIME] = 0;
    if (cfsetispeed(&settings, B300) != 0 || cfsetospeed(&settings, B300) != 0) return false;
    if (tcsetattr(fd, TCSANOW, &settings) != 0) return false;
    // tcsetattr succeeds when any one of the settings took; make sure all
    // that matter did.
    termios applied;
    if (tcgetattr(fd, &applied) != 0) return false;
    return cfgetospeed(&applied) == B300 && cfgetispeed(&applied) == B300 &&
           (applied.c_cflag & (CSIZE | PARENB | CSTOPB | CRTSCTS | CLOCAL)) == (CS8 | CLOCAL);
}

// The open descriptor, shared by the contact lines and the monitor thread.
// Whichever lets go last gives the device back as it was found and closes
// it: closing the port never waits for a query that hangs in the driver, and
// the descriptor is never closed (and its number handed out again) under a
// query that still uses it.
struct OpenDevice {
    OpenDevice(std::unique_ptr<PortClaim> taken, std::shared_ptr<ModemStatusSource> statusSource)
        : claim(std::move(taken)), source(std::move(statusSource)) {}
    ~OpenDevice() {
        source.reset();
        claim.reset();
    }
    OpenDevice(const OpenDevice &) = delete;
    OpenDevice &operator=(const OpenDevice &) = delete;
    std::unique_ptr<PortClaim> claim;
    std::shared_ptr<ModemStatusSource> source;
};

// The monitor holds the source through the device (an aliasing pointer),
// so the device lives as long as the thread needs the source.
std::shared_ptr<ModemStatusSource> sourceOf(const std::shared_ptr<OpenDevice> &device) {
    return std::shared_ptr<ModemStatusSource>(device, device->source.get());
}

}  // namespace

struct SerialContactLines::Port {
    explicit Port(std::shared_ptr<OpenDevice> opened) : monitor(sourceOf(opened)) {}
    // Every query of the port runs on the monitor thread; this returns
    // within the monitor's patience even when one hangs.
    ~Port() { monitor.stop(); }
    ModemMonitor monitor;
};

SerialContactLines::SerialContactLines() : SerialContactLines(devicePathForPort) {}
SerialContactLines::SerialContactLines(Resolver resolver)
    : SerialContactLines(std::move(resolver), SystemRoots()) {}
SerialContactLines::SerialContactLines(Resolver resolver, SourceFactory sourceFactory)
    : SerialContactLines(std::move(resolver), std::move(sourceFactory), SystemRoots()) {}
SerialContactLines::SerialContactLines(Resolver resolver, SystemRoots roots)
    : SerialContactLines(
          std::move(resolver), [](int fd) { return std::make_shared<TtyModemStatus>(fd); },
          std::move(roots)) {}
SerialContactLines::SerialContactLines(Resolver resolver, SourceFactory sourceFactory,
                                       SystemRoots roots)
    : m_resolver(std::move(resolver)),
      m_sourceFactory(std::move(sourceFactory)),
      m_roots(std::move(roots)) {}
SerialContactLines::~SerialContactLines() = default;

bool SerialContactLines::openContactPort(const std::string &name) {
    // One port at a time; the one already open stays in use.
    if (m_port) return false;
    const std::optional<std::string> path = m_resolver ? m_resolver(name) : std::nullopt;
    if (!path) return false;

    std::unique_ptr<PortClaim> claim = PortClaim::take(*path, m_roots);
    if (!claim) return false;
    const int fd = claim->fd();
    // On failure the claim puts back whatever the settings had been.
    if (!applyLineSettings(fd)) return false;
    std::shared_ptr<ModemStatusSource> source = m_sourceFactory(fd);
    auto device = std::make_shared<OpenDevice>(std::move(claim), std::move(source));
    m_port = std::make_unique<Port>(device);
    // Opening a tty raises RTS; the dial must see it only when the test
    // sets it. Done by the monitor thread, before its first look.
    m_port->monitor.queueRts(false);
    m_port->monitor.start();
    return true;
}

// The inputs follow RTS through the dial: the monitor looks again right
// after it set RTS, so the next read already sees what they do now.
void SerialContactLines::setRts(bool on) {
    if (!m_port) return;
    m_port->monitor.setRts(on);
}

int SerialContactLines::readLine(ModemLine line) {
    if (!m_port) return 0;
    const int bits = m_port->monitor.latest();
    if (bits < 0) return 0;
    return (bits & lineBit(line)) != 0 ? 1 : 0;
}

void SerialContactLines::closeContactPort() {
    m_port.reset();
}

const LineJournal *SerialContactLines::journal() const {
    return m_port ? &m_port->monitor.journal() : nullptr;
}

}  // namespace kvl
#endif  // _WIN32
