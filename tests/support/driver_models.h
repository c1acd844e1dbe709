// SPDX-License-Identifier: GPL-3.0-or-later
// Korvalin dial tester tests - how each Linux serial driver answers the line monitor's queries.
#pragma once

#include <array>
#include <chrono>

namespace kvl::test {

// What a driver does with TIOCMIWAIT, TIOCGICOUNT and TIOCMGET, read from
// the drivers of Linux 6.1 (Debian's linux-source-6.1). The scripted sources
// of the tests and the played drivers of the benchmarks answer as these do;
// a monitor tested against an idealised driver proves nothing about the
// adapters people use.
struct DriverModel {
    enum class Counters {
        Count,   // TIOCGICOUNT answers with counters that count DCD, DSR and RI
        Absent,  // TIOCGICOUNT fails (ENOTTY): the driver has no get_icount
        Frozen,  // TIOCGICOUNT answers, but the modem-line counters never move
    };
    enum class RiEdges {
        Both,         // each change of RI counts and ends a wait
        Trailing,     // only RI going inactive counts and ends a wait
        WhileActive,  // every notice that has RI active counts; RI going
                      // inactive neither counts nor ends a wait
    };

    const char *name;
    // TIOCMIWAIT is served; otherwise it fails with ENOTTY and the driver
    // must be polled.
    bool canWait;
    Counters counters;
    RiEdges ri;
    // The driver learns of a change only from status packets that come this
    // often (0: at once, from an interrupt): its counters and the end of a
    // wait follow those packets.
    std::chrono::microseconds statusPacketPeriod;
    // TIOCMGET asks the device afresh (a register read, or a USB control
    // transfer that takes statusQuery); otherwise the driver answers from
    // its own copy of the status, kept by the same notices that count and
    // wake.
    bool statusFromDevice;
    std::chrono::microseconds statusQuery;
};

// drivers/tty/serial/8250/8250_port.c, serial8250_modem_status(): the
// counters count the UART's delta bits, RI only by UART_MSR_TERI (trailing
// edge); delta_msr_wait is woken from the interrupt, and TIOCMGET reads MSR
// itself (serial8250_get_mctrl), a port read of a few microseconds.
inline constexpr DriverModel uart8250{"8250",
                                      true,
                                      DriverModel::Counters::Count,
                                      DriverModel::RiEdges::Trailing,
                                      std::chrono::microseconds{0},
                                      true,
                                      std::chrono::microseconds{5}};

// drivers/usb/serial/ftdi_sio.c: ftdi_process_packet() counts CTS, DSR, RI
// and DCD from the status bytes of every bulk-in packet and wakes
// delta_msr_wait; the chip sends one when its latency timer runs out, every
// 1 ms with ASYNC_LOW_LATENCY (which the program sets), 16 ms by default.
// ftdi_tiocmget() is a control request (ftdi_get_modem_status()). The
// device's get_icount and tiocmiwait are usb_serial_generic_*.
inline constexpr DriverModel ftdiSio{"ftdi_sio",
                                     true,
                                     DriverModel::Counters::Count,
                                     DriverModel::RiEdges::Both,
                                     std::chrono::microseconds{1000},
                                     true,
                                     std::chrono::microseconds{500}};
inline constexpr DriverModel ftdiSioDefaultLatency = [] {
    DriverModel model = ftdiSio;
    model.name = "ftdi_sio (16 ms)";
    model.statusPacketPeriod = std::chrono::microseconds{16000};
    return model;
}();

// drivers/usb/serial/ch341.c: ch341_update_status() counts in port->icount
// and wakes delta_msr_wait from the interrupt endpoint's status, which
// ch341_tiocmget() answers from (priv->msr). ch341_device sets tiocmiwait
// but no get_icount, so TIOCGICOUNT fails (usb-serial.c serial_get_icount()).
inline constexpr DriverModel ch341{"ch341",
                                   true,
                                   DriverModel::Counters::Absent,
                                   DriverModel::RiEdges::Both,
                                   std::chrono::microseconds{0},
                                   false,
                                   std::chrono::microseconds{0}};

// drivers/usb/serial/pl2303.c: pl2303_update_line_status() as ch341;
// pl2303_tiocmget() answers from priv->line_status; no get_icount.
inline constexpr DriverModel pl2303 = [] {
    DriverModel model = ch341;
    model.name = "pl2303";
    return model;
}();

// drivers/usb/serial/cp210x.c: no tiocmiwait (TIOCMIWAIT fails with
// ENOTTY), get_icount = usb_serial_generic_get_icount, but the driver counts
// only break, parity, frame and overrun (cp210x_process_lsr()), never a
// modem line; cp210x_tiocmget() reads CP210X_GET_MDMSTS with a control
// transfer (0.3 to 1 ms).
inline constexpr DriverModel cp210x{"cp210x",
                                    false,
                                    DriverModel::Counters::Frozen,
                                    DriverModel::RiEdges::Both,
                                    std::chrono::microseconds{0},
                                    true,
                                    std::chrono::microseconds{500}};

// drivers/usb/class/cdc-acm.c, acm_process_notification(): a serial-state
// notice counts DSR and DCD when they differ from the last notice and RI
// whenever the notice has it set; wait_serial_change() ends on those counts;
// acm_tty_tiocmget() answers from acm->ctrlin. No CTS.
inline constexpr DriverModel cdcAcm{"cdc_acm",
                                    true,
                                    DriverModel::Counters::Count,
                                    DriverModel::RiEdges::WhileActive,
                                    std::chrono::microseconds{0},
                                    false,
                                    std::chrono::microseconds{0}};

inline constexpr std::array<DriverModel, 6> driverModels{uart8250, ftdiSio, ch341,
                                                         pl2303,   cp210x,  cdcAcm};

}  // namespace kvl::test
