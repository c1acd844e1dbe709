// SPDX-License-Identifier: GPL-3.0-or-later
// Korvalin dial tester tests - the contact lines' log for the QEMU guest's
// check program, which links no Qt: the log stays off there, as it is by
// default in the program.
#include "contacts/contacts_log.h"

namespace kvl {

bool contactsDebugOn() {
    return false;
}

void contactsDebug(const std::string &) {}

void contactsInfo(const std::string &) {}

}  // namespace kvl
