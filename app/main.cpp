// SPDX-License-Identifier: GPL-3.0-or-later
// Korvalin dial tester - program entry.
#include "app/program.h"

int main(int argc, char **argv) {
    return kvl::runProgram(argc, argv);
}
