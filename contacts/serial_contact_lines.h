// SPDX-License-Identifier: GPL-3.0-or-later
// Korvalin dial tester - the contact lines over a real serial port.
#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "contacts/system_roots.h"
#include "platform/contact_lines.h"

namespace kvl {

class ModemStatusSource;

// Every call returns within tens of milliseconds, whatever the adapter does:
// opening the device, setting it up, every query and giving the device back
// run on the port's monitor thread, which alone waits on the adapter.
class SerialContactLines : public ContactLines {
public:
    // How long openContactPort waits for the device to be opened and set up
    // (and for a return of it still under way). A healthy adapter is done in
    // a few milliseconds (a handful of USB requests of 1 to 2 ms each); the
    // window stalls for no more than this and the look through /proc for
    // other users of the device, well under 50 ms. A device
    // that is slower (an adapter waking from USB power saving, one that no
    // longer answers) is opened on: openContactPort succeeds, its lines read
    // 0 until it answers, and a set-up that takes longer than the monitor's
    // answer bound (200 ms) makes it count as not answering - which the test
    // start's nsi check, 100 ms after RTS, shows as a contact that is open.
    static constexpr std::chrono::milliseconds openPatience{25};
    // At the end, how long the destructor waits for devices still being
    // given back: one that has not answered within the answer bound by then
    // no longer answers.
    static constexpr std::chrono::milliseconds exitPatience{200};

    // resolver maps a port name to a device path; the default is devicePathForPort.
    using Resolver = std::function<std::optional<std::string>(const std::string &)>;
    // What talks to the driver of an opened descriptor; the default is
    // TtyModemStatus. Tests put a scripted driver behind a pseudo-terminal.
    // Called on the monitor thread, once the device is open and set up.
    using SourceFactory = std::function<std::shared_ptr<ModemStatusSource>(int fd)>;
    SerialContactLines();
    explicit SerialContactLines(Resolver resolver);
    SerialContactLines(Resolver resolver, SourceFactory sourceFactory);
    // roots: where the system's locks, processes and console are looked up.
    SerialContactLines(Resolver resolver, SystemRoots roots);
    SerialContactLines(Resolver resolver, SourceFactory sourceFactory, SystemRoots roots);
    ~SerialContactLines() override;

    bool openContactPort(const std::string &name) override;
    void setRts(bool on) override;
    int readLine(ModemLine line) override;
    void closeContactPort() override;
    const LineJournal *journal() const override;
    void beginProbe() override;
    void endProbe() override;
    PortRefusal lastOpenFailure() const override;
    AdapterIdentity adapterIdentity(const std::string &name) const override;
    LineTiming lineTiming(const std::string &name) const override;

private:
    struct Port;
    // Remembers and logs why the open of name failed; returns false.
    bool refuse(const std::string &name, PortRefusal refusal);
    // How the open port's lines are followed now.
    LineTiming timingOfOpenPort() const;

    Resolver m_resolver;
    SourceFactory m_sourceFactory;
    SystemRoots m_roots;
    std::unique_ptr<Port> m_port;
    std::string m_portName;
    // RTS was driven while the port was open: a test ran on it.
    bool m_tested = false;
    PortRefusal m_lastFailure;
    // Of the port open last, kept past its close for the help page.
    std::string m_timedPort;
    LineTiming m_lastTiming;
    // The flags of the ports let go that may still be being given back.
    std::vector<std::shared_ptr<std::atomic<bool>>> m_letGo;
};

}  // namespace kvl
