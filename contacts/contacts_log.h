// SPDX-License-Identifier: GPL-3.0-or-later
// Korvalin dial tester - the log of the contact lines for problems in the
// field: why a port was refused, how its lines are followed. It is Qt's
// logging category "korvalin.contacts", off unless switched on with
// QT_LOGGING_RULES="korvalin.contacts.debug=true"; no file is written.
//
// The functions keep Qt out of the contact-line code that also runs
// without Qt (the QEMU guest's check program links a silent log instead).
#pragma once

#include <string>

namespace kvl {

// Whether debug lines are wanted: a caller may skip putting one together.
bool contactsDebugOn();
void contactsDebug(const std::string &line);
void contactsInfo(const std::string &line);

}  // namespace kvl
