// SPDX-License-Identifier: GPL-3.0-or-later
// Korvalin dial tester - the log of the contact lines for problems in the
// field: why a port was refused, how its lines are followed. Off unless
// switched on with QT_LOGGING_RULES="korvalin.contacts.debug=true".
#pragma once

#include <QLoggingCategory>

namespace kvl {

Q_DECLARE_LOGGING_CATEGORY(lcContacts)

}  // namespace kvl
