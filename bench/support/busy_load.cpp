// SPDX-License-Identifier: GPL-3.0-or-later
// Korvalin dial tester benchmarks - busy processes beside the one measured.
#include "bench/support/busy_load.h"

#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace kvl::bench {

BusyLoad::BusyLoad(int processes) {
    for (int i = 0; i < processes; ++i) {
        const pid_t child = fork();
        if (child == 0) {
            // Also gone should the benchmark itself be killed.
            prctl(PR_SET_PDEATHSIG, SIGKILL);
            volatile unsigned long spin = 0;
            for (;;) spin = spin + 1;
        }
        if (child > 0) m_children.push_back(child);
    }
}

BusyLoad::~BusyLoad() {
    for (const pid_t child : m_children) kill(child, SIGKILL);
    for (const pid_t child : m_children) waitpid(child, nullptr, 0);
}

}  // namespace kvl::bench
