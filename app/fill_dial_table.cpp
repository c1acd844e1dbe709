// SPDX-License-Identifier: GPL-3.0-or-later
// Korvalin dial tester - the known-dial table on the window.
#include "app/fill_dial_table.h"

#include "platform/catalogue.h"
#include "reference/dial_table.h"

namespace kvl {

void fillDialTable(Controls &controls) {
    for (int row = 0; row <= dialRowLast; ++row)
        controls.addListRow(ctl::dialTable, splitDialRow(dialRows[row]));
}

}  // namespace kvl
