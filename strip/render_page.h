// SPDX-License-Identifier: GPL-3.0-or-later
// Korvalin dial tester - the printed page drawn from what it shows: the
// strips of a set, or the help page.
#pragma once

#include <string>
#include <vector>

#include "platform/picture.h"
#include "platform/print_job.h"

namespace kvl {

// The strips of the current set, enlarged one under the other: strip n of
// the set is strips[n - 1]; a strip without a picture (nullptr) leaves its
// place empty.
void renderStripsPage(PageSurface &page, const std::vector<const Picture *> &strips);

// The table of known dials as the window lists it: the column titles, then
// the rows from row 0, each in column order.
struct DialTableText {
    std::vector<std::string> titles;
    std::vector<std::vector<std::string>> rows;
};

// Both wiring pictures (a missing one, nullptr, leaves its place empty) over
// the heading and the table of known dials.
void renderHelpPage(PageSurface &page, const Picture *wiring, const Picture *relayInterface,
                    const DialTableText &table);

}  // namespace kvl
