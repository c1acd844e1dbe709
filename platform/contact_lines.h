// SPDX-License-Identifier: GPL-3.0-or-later
// Korvalin dial tester - the dial's contacts on the serial port's modem lines.
#pragma once

#include <string>

#include "platform/port_report.h"

namespace kvl {

class LineJournal;

enum class ModemLine {
    Dcd,  // pin 1: nsi, the pulse contact
    Dsr,  // pin 6: nsr
    Ri,   // pin 9: nsa, the off-normal contact
};

// Pins of the 9-pin socket, as the help pictures and the README show them.
constexpr int rtsSocketPin = 7;  // the common wire of all contacts
constexpr int socketPin(ModemLine line) {
    switch (line) {
        case ModemLine::Dcd:
            return 1;
        case ModemLine::Dsr:
            return 6;
        case ModemLine::Ri:
            return 9;
    }
    return 0;
}

// At most one port is open at a time; the operations act on that port.
class ContactLines {
public:
    virtual ~ContactLines() = default;
    // "COM1" .. "COM26"; exclusive, 300 baud 8N1, no handshake. On failure
    // the port stays closed (an already open connection stays in use).
    virtual bool openContactPort(const std::string &name) = 0;
    virtual void setRts(bool on) = 0;
    // 1 when the input is active; 0 when not, when no port is open or the
    // status cannot be read. Never waits for line activity.
    virtual int readLine(ModemLine line) = 0;
    // Does nothing when no port is open.
    virtual void closeContactPort() = 0;
    // The changes of the open port's inputs since it was opened; nullptr
    // when no port is open. Valid until closeContactPort.
    virtual const LineJournal *journal() const = 0;
    // Around a burst of opens and closes of one name after the other (the
    // start-up probe): what cannot change much in so short a time, which
    // other programs hold which device, is looked up once for all of them.
    virtual void beginProbe() {}
    virtual void endProbe() {}

    // Why the latest openContactPort failed; Reason::None after one that
    // succeeded.
    virtual PortRefusal lastOpenFailure() const = 0;
    // The adapter behind a port name, as far as the system tells; never
    // opens the device.
    virtual AdapterIdentity adapterIdentity(const std::string &name) const = 0;
    // How the lines of that port were followed while it was open last.
    virtual LineTiming lineTiming(const std::string &name) const = 0;
};

}  // namespace kvl
