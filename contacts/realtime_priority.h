// SPDX-License-Identifier: GPL-3.0-or-later
// Korvalin dial tester - real-time scheduling for the thread that times the line changes.
#pragma once

#include <sys/types.h>

namespace kvl {

// Gives the calling thread round-robin real-time scheduling at `priority`
// (or the highest RLIMIT_RTPRIO allows) by itself: works for privileged
// processes and where the administrator granted RLIMIT_RTPRIO. False when
// the system refuses.
bool raiseThisThreadToRealtime(int priority);

// Asks RealtimeKit on the system bus, as sound servers do, to give thread
// `tid` of this process real-time scheduling. Sends the request and returns
// without waiting for the answer; does nothing without a running Qt
// application or a system bus, or in a build without D-Bus.
void askRealtimeKit(pid_t tid, int priority);

// Whether thread `tid` of this process runs under a real-time policy.
bool threadIsRealtime(pid_t tid);

}  // namespace kvl
