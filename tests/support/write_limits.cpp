// SPDX-License-Identifier: GPL-3.0-or-later
// Korvalin dial tester tests - running a piece of a test in a child process
// where writing fails part way, as on a full disk.
#include "tests/support/write_limits.h"

#include <fcntl.h>
#include <grp.h>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace kvl::test {
namespace {

int inChild(const std::function<int()> &setUpAndRun) {
    const pid_t pid = ::fork();
    if (pid < 0) return -1;
    if (pid == 0) {
        // _exit: the child must not run the parent's test teardown or flush
        // its buffers a second time.
        ::_exit(setUpAndRun());
    }
    int status = 0;
    if (::waitpid(pid, &status, 0) != pid) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A system-call filter for the calling thread and its children: the program
// must already check the architecture and end with an ALLOW.
bool installFilter(std::vector<sock_filter> program) {
    if (::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0) return false;
    sock_fprog filter{static_cast<unsigned short>(program.size()), program.data()};
    return ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &filter) == 0;
}

constexpr std::uint32_t archOffset = offsetof(seccomp_data, arch);
constexpr std::uint32_t nrOffset = offsetof(seccomp_data, nr);
// The low 32 bits of an argument (little-endian).
constexpr std::uint32_t argOffset(int n) {
    return offsetof(seccomp_data, args) + 8 * n;
}

}  // namespace

int runWithFileSizeLimit(long maxBytes, const std::function<int()> &body) {
    return inChild([&] {
        // Without this the kernel ends the process instead of failing the write.
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{static_cast<rlim_t>(maxBytes), static_cast<rlim_t>(maxBytes)};
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) return 100;
        return body();
    });
}

int runOnSmallFileSystem(const std::string &folder, long sizeBytes,
                         const std::function<int()> &body) {
    return inChild([&] {
        if (::unshare(CLONE_NEWNS) != 0) return cannotMount;
        if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return cannotMount;
        const std::string options = "size=" + std::to_string(sizeBytes);
        if (::mount("tmpfs", folder.c_str(), "tmpfs", 0, options.c_str()) != 0) return cannotMount;
        return body();
    });
}

int runWithReadOnlyFolder(const std::string &folder, const std::function<int()> &body) {
    return inChild([&] {
        if (::geteuid() != 0) {
            struct stat st {};
            if (::stat(folder.c_str(), &st) != 0) return 101;
            if (::chmod(folder.c_str(), 0555) != 0) return 102;
            const int result = body();
            // The folder is the parent's too: give it back as it was.
            ::chmod(folder.c_str(), st.st_mode & 07777);
            return result;
        }
        if (::unshare(CLONE_NEWNS) != 0) return cannotMount;
        if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return cannotMount;
        if (::mount(folder.c_str(), folder.c_str(), nullptr, MS_BIND, nullptr) != 0)
            return cannotMount;
        if (::mount(nullptr, folder.c_str(), nullptr, MS_BIND | MS_REMOUNT | MS_RDONLY, nullptr) !=
            0)
            return cannotMount;
        return body();
    });
}

int runWithoutPrivileges(const std::function<int()> &body) {
    return inChild([&] {
        if (::geteuid() == 0) {
            constexpr uid_t nobody = 65534;
            if (::setgroups(0, nullptr) != 0 || ::setgid(nobody) != 0 || ::setuid(nobody) != 0)
                return cannotDropPrivileges;
        }
        return body();
    });
}

#if defined(__x86_64__)
constexpr std::uint32_t thisArch = AUDIT_ARCH_X86_64;
#elif defined(__aarch64__)
constexpr std::uint32_t thisArch = AUDIT_ARCH_AARCH64;
#else
constexpr std::uint32_t thisArch = 0;
#endif

// Runs body in a forked child that the kernel ends at its first call of any
// of the system calls; killed when that happened.
int runKilledAt(const std::vector<std::uint32_t> &calls, int killed,
                const std::function<int()> &body) {
    const pid_t pid = ::fork();
    if (pid < 0) return -1;
    if (pid == 0) {
        if (thisArch == 0) ::_exit(cannotFilter);
        std::vector<sock_filter> program{
            BPF_STMT(BPF_LD | BPF_W | BPF_ABS, archOffset),
            BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, thisArch, 1, 0),
            BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
            BPF_STMT(BPF_LD | BPF_W | BPF_ABS, nrOffset),
        };
        // Each listed call jumps to the kill at the end of the list.
        const auto n = static_cast<std::uint8_t>(calls.size());
        for (std::uint8_t k = 0; k < n; ++k)
            program.push_back(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, calls[k],
                                       static_cast<std::uint8_t>(n - 1 - k + 1), 0));
        program.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW));
        program.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_KILL_PROCESS));
        ::_exit(installFilter(program) ? body() : cannotFilter);
    }
    int status = 0;
    if (::waitpid(pid, &status, 0) != pid) return -1;
    if (WIFSIGNALED(status) && WTERMSIG(status) == SIGSYS) return killed;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

int runKilledAtSync(const std::function<int()> &body) {
    return runKilledAt({SYS_fsync, SYS_fdatasync}, killedAtSync, body);
}

int runWithoutUnnamedFiles(const std::function<int()> &body) {
    return inChild([&] {
        if (thisArch == 0) return cannotFilter;
        // __O_TMPFILE is the bit that O_TMPFILE adds to O_DIRECTORY.
        constexpr std::uint32_t unnamedBit = O_TMPFILE & ~O_DIRECTORY;
        const std::uint32_t fail = SECCOMP_RET_ERRNO | (EOPNOTSUPP & SECCOMP_RET_DATA);
        std::vector<sock_filter> program{
            BPF_STMT(BPF_LD | BPF_W | BPF_ABS, archOffset),
            BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, thisArch, 1, 0),
            BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
            BPF_STMT(BPF_LD | BPF_W | BPF_ABS, nrOffset),
            BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_openat, 0, 3),
            // openat(dirfd, path, flags, mode)
            BPF_STMT(BPF_LD | BPF_W | BPF_ABS, argOffset(2)),
            BPF_JUMP(BPF_JMP | BPF_JSET | BPF_K, unnamedBit, 0, 1),
            BPF_STMT(BPF_RET | BPF_K, fail),
            BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        };
        if (!installFilter(program)) return cannotFilter;
        return body();
    });
}

int runKilledAtUmask(const std::function<int()> &body) {
    return runKilledAt({SYS_umask}, killedAtUmask, body);
}

}  // namespace kvl::test
