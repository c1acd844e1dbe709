// SPDX-License-Identifier: GPL-3.0-or-later
// Korvalin dial tester - saving the strips as one picture file.
#pragma once

#include "measure/bench.h"

namespace kvl {

void saveStrips(Bench &bench);

}  // namespace kvl
