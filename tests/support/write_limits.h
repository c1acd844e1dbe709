// SPDX-License-Identifier: GPL-3.0-or-later
// Korvalin dial tester tests - running a piece of a test in a child process
// where writing fails part way, as on a full disk.
#pragma once

#include <functional>
#include <string>

namespace kvl::test {

// Runs body in a forked child whose files may not grow beyond maxBytes (a
// write past the limit fails with EFBIG, as a full disk fails with ENOSPC).
// Returns body's result, or -1 when the child did not end normally.
int runWithFileSizeLimit(long maxBytes, const std::function<int()> &body);

// Runs body in a forked child with its own mount namespace in which `folder`
// is a fresh tmpfs of sizeBytes. Returns body's result, -1 when the child did
// not end normally, or 77 when such a file system cannot be mounted (not root).
constexpr int cannotMount = 77;
int runOnSmallFileSystem(const std::string &folder, long sizeBytes,
                         const std::function<int()> &body);

// Runs body in a forked child in which nothing can be created in `folder`:
// for root (whom permissions do not stop) the folder is mounted read-only in
// a private mount namespace, for anyone else its write permission is taken
// away while body runs. Returns body's result, -1 when the child did not end
// normally, or cannotMount when root cannot mount it read-only.
int runWithReadOnlyFolder(const std::string &folder, const std::function<int()> &body);

// Runs body in a forked child to which file permissions apply: started as
// root, the child becomes the user nobody first. Returns body's result, -1
// when the child did not end normally, or cannotDropPrivileges.
constexpr int cannotDropPrivileges = 78;
int runWithoutPrivileges(const std::function<int()> &body);

// Runs body in a forked child that the kernel ends at its first fsync() or
// fdatasync(), at once and without any clean-up, as a SIGKILL or a power cut
// would end it. Returns killedAtSync when that happened, else body's result
// (-1 when the child ended otherwise, cannotFilter when the kernel does not
// offer system-call filters).
constexpr int killedAtSync = 79;
constexpr int cannotFilter = 80;
int runKilledAtSync(const std::function<int()> &body);

// Runs body in a forked child in which no file system can make unnamed files
// (open with O_TMPFILE fails with EOPNOTSUPP, as on file systems that lack
// them). Returns body's result, -1 when the child did not end normally, or
// cannotFilter.
int runWithoutUnnamedFiles(const std::function<int()> &body);

// Runs body in a forked child that the kernel ends at its first umask()
// call: the file-creation mask is the whole process's, and a call that sets
// it, even for a moment, takes it from every other thread. Returns
// killedAtUmask when that happened, else body's result (-1 when the child
// ended otherwise, cannotFilter without system-call filters).
constexpr int killedAtUmask = 81;
int runKilledAtUmask(const std::function<int()> &body);

}  // namespace kvl::test
