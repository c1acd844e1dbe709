// SPDX-License-Identifier: GPL-3.0-or-later
// Korvalin dial tester tests - a pseudo-terminal posing as a serial adapter,
// with modem-control lines and a driver that may refuse a speed.
#include "tests/support/fake_adapter.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstring>
#include <thread>

namespace kvl::test {
namespace {

// Held whenever the adapter list is read or changed; openCall and enter keep it for the whole
// lookup, so the destructor, which takes it to remove its adapter, cannot finish removing one
// while a lookup is between finding that adapter and marking it entered.
std::mutex registryMutex;
std::vector<FakeAdapter *> &registry() {
    static std::vector<FakeAdapter *> adapters;
    return adapters;
}

// setOutputs and the modem requests keep only these bits, so a TIOCMBIS of TIOCM_CD changes
// nothing and TIOCMGET reports no other output bits.
constexpr int outputLines = TIOCM_RTS | TIOCM_DTR;
// setInputs keeps only these, so TIOCMGET never reports a bit the wiring cannot drive.
constexpr int inputLines = TIOCM_CD | TIOCM_DSR | TIOCM_RI;

}  // namespace

// An adapter whose pseudo-terminal failed or whose slave cannot be stat'ed is never registered;
// calls on its descriptors then go straight to the system. m_device is the slave's device number,
// compared with st_rdev of a descriptor or path.
FakeAdapter::FakeAdapter() {
    struct stat st {};
    if (!m_pty.ok() || ::stat(path().c_str(), &st) != 0) return;
    m_device = st.st_rdev;
    std::lock_guard<std::mutex> lock(registryMutex);
    registry().push_back(this);
}

FakeAdapter::~FakeAdapter() {
    {
        std::lock_guard<std::mutex> lock(registryMutex);
        auto &adapters = registry();
        // Removal comes first so no new call can enter this adapter while the destructor waits for
        // those already inside.
        adapters.erase(std::remove(adapters.begin(), adapters.end(), this), adapters.end());
    }
    // A request still hanging (on a thread the code under test left behind)
    // is answered, and the adapter goes only once it is out.
    std::unique_lock<std::mutex> lock(m_mutex);
    m_hanging = false;
    m_delay = std::chrono::milliseconds(0);
    m_changed.notify_all();
    // Each request that entered calls leave(), which lowers m_inside and notifies, so this returns
    // once the last one is out.
    m_changed.wait(lock, [this] { return m_inside == 0; });
}

int FakeAdapter::outputs() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_outputs;
}

void FakeAdapter::setOutputs(int bits) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_outputs = bits & outputLines;
}

void FakeAdapter::setInputs(int bits) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_inputs = bits & inputLines;
}

std::vector<int> FakeAdapter::outputHistory() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_history;
}

// Only one speed is refused at a time: a later call replaces the earlier one.
void FakeAdapter::refuseSpeed(speed_t speed) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_refuse = true;
    m_refused = speed;
}

void FakeAdapter::stopAnswering(Requests which) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_hanging = true;
    m_hangs = which;
}

void FakeAdapter::answerAgain() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_hanging = false;
    m_changed.notify_all();
}

void FakeAdapter::delayRequests(std::chrono::milliseconds delay) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_delay = delay;
}

// True as soon as answer() counts a request as hanging; false when patience runs out first.
bool FakeAdapter::awaitHangingRequest(std::chrono::milliseconds patience) const {
    std::unique_lock<std::mutex> lock(m_mutex);
    return m_changed.wait_for(lock, patience, [this] { return m_hangingNow > 0; });
}

int FakeAdapter::requests() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_requests;
}

void FakeAdapter::refuseOpen(int error) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_openError = error;
}

// Only an open of a character device matching a registered adapter with a nonzero error fails; a
// null path, a failed stat or any other file is opened with SYS_openat, since calling open() here
// would reach the program's own replacement again.
int FakeAdapter::openCall(const char *path, int flags, mode_t mode) {
    struct stat st {};
    if (path && ::stat(path, &st) == 0 && S_ISCHR(st.st_mode)) {
        std::lock_guard<std::mutex> lock(registryMutex);
        for (FakeAdapter *adapter : registry()) {
            if (adapter->m_device != st.st_rdev) continue;
            std::lock_guard<std::mutex> inside(adapter->m_mutex);
            if (adapter->m_openError == 0) break;
            errno = adapter->m_openError;
            return -1;
        }
    }
    return static_cast<int>(::syscall(SYS_openat, AT_FDCWD, path, flags, mode));
}

// The count is raised while the registry lock is still held, so the destructor, which removes the
// adapter under that lock and then waits for the count to reach 0, cannot end between the lookup
// and the increment.
FakeAdapter *FakeAdapter::enter(int fd) {
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISCHR(st.st_mode)) return nullptr;
    std::lock_guard<std::mutex> lock(registryMutex);
    for (FakeAdapter *adapter : registry()) {
        if (adapter->m_device != st.st_rdev) continue;
        std::lock_guard<std::mutex> inside(adapter->m_mutex);
        adapter->m_inside++;
        return adapter;
    }
    return nullptr;
}

void FakeAdapter::leave() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_inside--;
    m_changed.notify_all();
}

void FakeAdapter::answer(Requests kind) {
    std::unique_lock<std::mutex> lock(m_mutex);
    m_requests++;
    // Modem requests arrive as Requests::All, so after stopAnswering(Requests::Settings) only
    // tcsetattr hangs, while stopAnswering(Requests::All) holds both kinds.
    if (m_hanging && (m_hangs == Requests::All || m_hangs == kind)) {
        m_hangingNow++;
        m_changed.notify_all();
        m_changed.wait(lock, [this] { return !m_hanging; });
        m_hangingNow--;
    }
    // The delay is copied under the lock and slept without it, so other threads can still call
    // setters or answerAgain meanwhile.
    const std::chrono::milliseconds delay = m_delay;
    lock.unlock();
    if (delay.count() > 0) std::this_thread::sleep_for(delay);
}

// False for any request other than the four modem requests. Example: outputs RTS, TIOCMBIS with
// DTR gives RTS|DTR and appends it to the history; a second TIOCMBIS with DTR leaves the bits as
// they are and appends nothing.
bool FakeAdapter::applyModemRequest(unsigned long request, int *bits) {
    std::lock_guard<std::mutex> lock(m_mutex);
    const int before = m_outputs;
    switch (request) {
        case TIOCMGET:
            *bits = m_outputs | m_inputs;
            return true;
        case TIOCMBIS:
            m_outputs |= *bits & outputLines;
            break;
        case TIOCMBIC:
            m_outputs &= ~(*bits & outputLines);
            break;
        case TIOCMSET:
            m_outputs = *bits & outputLines;
            break;
        default:
            return false;
    }
    if (m_outputs != before) m_history.push_back(m_outputs);
    return true;
}

void FakeAdapter::adjustSettings(int fd, termios &requested) const {
    std::lock_guard<std::mutex> lock(m_mutex);
    // Only the output speed is compared; when it matches, both speeds are replaced by the ones in
    // force, so everything else in the request is still applied.
    if (!m_refuse || cfgetospeed(&requested) != m_refused) return;
    termios now;
    if (tcgetattr(fd, &now) != 0) return;
    cfsetispeed(&requested, cfgetispeed(&now));
    cfsetospeed(&requested, cfgetospeed(&now));
}

int FakeAdapter::ioctlCall(int fd, unsigned long request, void *argument) {
    // Only these four requests on a registered adapter's descriptor are served here, always
    // returning 0; everything else is issued with SYS_ioctl so that it does not come back through
    // the program's own ioctl().
    if (request == TIOCMGET || request == TIOCMBIS || request == TIOCMBIC || request == TIOCMSET) {
        if (FakeAdapter *adapter = enter(fd)) {
            adapter->answer(Requests::All);
            adapter->applyModemRequest(request, static_cast<int *>(argument));
            adapter->leave();
            return 0;
        }
    }
    return static_cast<int>(::syscall(SYS_ioctl, fd, request, argument));
}

int FakeAdapter::tcsetattrCall(int fd, int action, const termios *settings) {
    using Real = int (*)(int, int, const termios *);
    // Looked up once; RTLD_NEXT skips this program's own tcsetattr and finds the next definition,
    // the C library's.
    static const Real real = reinterpret_cast<Real>(::dlsym(RTLD_NEXT, "tcsetattr"));
    if (!real) {
        errno = ENOSYS;
        return -1;
    }
    FakeAdapter *adapter = settings ? enter(fd) : nullptr;
    if (!adapter) return real(fd, action, settings);
    adapter->answer(Requests::Settings);
    termios adjusted = *settings;
    adapter->adjustSettings(fd, adjusted);
    const int result = real(fd, action, &adjusted);
    adapter->leave();
    return result;
}

bool setForeignSettings(int master, bool hangUpOnClose) {
    termios t;
    if (tcgetattr(master, &t) != 0) return false;
    cfsetispeed(&t, B115200);
    cfsetospeed(&t, B115200);
    t.c_lflag |= ICANON | ECHO | ISIG;
    t.c_iflag |= ICRNL | IXON;
    // Without CLOCAL the terminal obeys the modem lines, as a program that expected a modem would
    // have left it.
    t.c_cflag &= ~static_cast<tcflag_t>(CLOCAL);
    if (hangUpOnClose) t.c_cflag |= HUPCL;
    t.c_cc[VMIN] = 1;
    return tcsetattr(master, TCSANOW, &t) == 0;
}

// When tcgetattr fails, the result is all zero.
termios settingsOf(int master) {
    termios t{};
    tcgetattr(master, &t);
    return t;
}

// Each differing field adds its name and a space, e.g. a changed c_cflag and speed give "cflag
// speed ".
std::string settingsDifferences(const termios &was, const termios &now) {
    std::string fields;
    if (was.c_iflag != now.c_iflag) fields += "iflag ";
    if (was.c_oflag != now.c_oflag) fields += "oflag ";
    if (was.c_cflag != now.c_cflag) fields += "cflag ";
    if (was.c_lflag != now.c_lflag) fields += "lflag ";
    if (std::memcmp(was.c_cc, now.c_cc, sizeof was.c_cc) != 0) fields += "cc ";
    if (cfgetispeed(&was) != cfgetispeed(&now) || cfgetospeed(&was) != cfgetospeed(&now))
        fields += "speed ";
    return fields;
}

}  // namespace kvl::test
