// SPDX-License-Identifier: GPL-3.0-or-later
// Korvalin dial tester - the log of the contact lines.
#include "contacts/contacts_log.h"

#include <QLoggingCategory>
#include <QString>

namespace kvl {

namespace {

// Warnings only by default: a user who did not ask for the log sees none of
// its debug and info lines.
Q_LOGGING_CATEGORY(lcContacts, "korvalin.contacts", QtWarningMsg)

}  // namespace

bool contactsDebugOn() {
    return lcContacts().isDebugEnabled();
}

void contactsDebug(const std::string &line) {
    qCDebug(lcContacts).noquote() << QString::fromStdString(line);
}

void contactsInfo(const std::string &line) {
    qCInfo(lcContacts).noquote() << QString::fromStdString(line);
}

}  // namespace kvl
