// SPDX-License-Identifier: GPL-3.0-or-later
// Korvalin dial tester - the log of the contact lines.
#include "contacts/contacts_log.h"

namespace kvl {

// Warnings only by default: a user who did not ask for the log sees none of
// its debug and info lines.
Q_LOGGING_CATEGORY(lcContacts, "korvalin.contacts", QtWarningMsg)

}  // namespace kvl
