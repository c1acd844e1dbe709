// SPDX-License-Identifier: GPL-3.0-or-later
// Korvalin dial tester - the line on the wiring page that says what adapter
// the selected port is and how its lines are followed.
#pragma once

#include <string>

#include "platform/port_report.h"

namespace kvl {

// For example "COM5: /dev/ttyUSB0, Treiber ftdi_sio, USB 0403:6001 (FT232R USB
// UART); Leitungen: wartet auf Änderungen, mit Echtzeit-Priorität". What is
// not known is left out; an empty port name gives "Kein COM Port gewählt".
std::string adapterDescription(const std::string &portName, const AdapterIdentity &identity,
                               const LineTiming &timing);

// The adapter alone, for example "/dev/ttyUSB0, Treiber ftdi_sio, USB
// 0403:6001 (FT232R USB UART)"; empty when nothing is known.
std::string adapterSummary(const AdapterIdentity &identity);

}  // namespace kvl
