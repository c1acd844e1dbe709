// SPDX-License-Identifier: GPL-3.0-or-later
// Korvalin dial tester - what the contact lines can tell about a port: why it
// could not be taken, what adapter it is and how its lines are followed.
#pragma once

#include <optional>
#include <string>

namespace kvl {

// Why the latest openContactPort failed.
struct PortRefusal {
    enum class Reason {
        None,             // the latest open succeeded, or none was tried
        Missing,          // no such name or device, or no hardware behind the node
        Console,          // the machine's console line: never opened
        NoPermission,     // the open was refused for this user (EACCES, EPERM)
        InUse,            // another process has it open or holds its lock or exclusive flag
        LockedByOther,    // a UUCP lock file of a live process
        StillReleasing,   // this program still gives it back: the adapter does not answer
        NotATerminal,     // the node is no tty and has no modem lines
        SettingsRefused,  // the driver would not run at 300 baud 8N1
        OpenFailed,       // any other error of the open (error holds errno)
        AlreadyOpen,      // this program has a port open already
    };
    Reason reason = Reason::None;
    std::string device;      // "/dev/ttyUSB0"; empty when the name maps to none
    int holderPid = 0;       // InUse, LockedByOther: 0 when not known
    std::string holderName;  // its program name (/proc/PID/comm) where visible
    std::string lockFile;    // LockedByOther
    std::string userName;    // NoPermission: who may not open it, where known
    int error = 0;           // OpenFailed: the errno of the open
};

// The adapter behind a device as the system describes it; empty texts where
// it does not say (a built-in UART has no USB ids).
struct AdapterIdentity {
    std::string device;       // "/dev/ttyUSB0"
    std::string driver;       // "ftdi_sio", "cp210x", "serial8250", ...
    std::string usbVendor;    // "0403"
    std::string usbProduct;   // "6001"
    std::string productName;  // "FT232R USB UART"
};

// How the lines of a port were followed during its latest use; the parts
// that were not found out are empty.
struct LineTiming {
    bool known = false;  // the port was open at least once
    bool waits = false;  // waits for the driver's notice of a change
    int pollMs = 0;      // else: looked at every this many milliseconds
    std::optional<bool> countersUsed;
    std::optional<bool> lowLatency;
    std::optional<bool> realtime;
};

}  // namespace kvl
