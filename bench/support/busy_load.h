// SPDX-License-Identifier: GPL-3.0-or-later
// Korvalin dial tester benchmarks - busy processes beside the one measured.
#pragma once

#include <sys/types.h>

#include <vector>

namespace kvl::bench {

// Processes that only spin, at normal priority, for as long as this object
// lives: what a desktop that compiles, indexes or plays video does to the
// program. They are ended (and reaped) by the destructor.
class BusyLoad {
public:
    explicit BusyLoad(int processes);
    ~BusyLoad();
    BusyLoad(const BusyLoad &) = delete;
    BusyLoad &operator=(const BusyLoad &) = delete;

    int running() const { return static_cast<int>(m_children.size()); }

private:
    std::vector<pid_t> m_children;
};

}  // namespace kvl::bench
