// SPDX-License-Identifier: GPL-3.0-or-later
// Korvalin dial tester tests - the permissions of a file written through the safe file.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "strip/safe_file.h"
#include "tests/support/temp_folder.h"
#include "tests/support/write_limits.h"

namespace kvl {
namespace {

// Saving must not touch the process's file-creation mask: setting it, even
// for a moment, takes it from every other thread that creates a file then.
// A new file still gets the permissions the mask allows, with or without
// unnamed files in the folder's file system.
TEST(SafeFilePermissions, ANewFileFollowsTheMaskWithoutSettingIt) {
    test::TempFolder folder;
    const mode_t previous = ::umask(027);
    const auto save = [&](const std::string &name) {
        SafeFile file(folder.file(name));
        if (!file.open()) return 1;
        std::fputs("BM", file.stream());
        if (!file.commit()) return 2;
        struct stat st {};
        if (::stat(folder.file(name).c_str(), &st) != 0) return 3;
        return (st.st_mode & 0777) == 0640 ? 0 : 4;
    };
    const int unnamed = test::runKilledAtUmask([&] { return save("a.bmp"); });
    const int named = test::runKilledAtUmask(
        [&] { return test::runWithoutUnnamedFiles([&] { return save("b.bmp"); }); });
    ::umask(previous);
    if (unnamed == test::cannotFilter) GTEST_SKIP() << "no system-call filters here";
    EXPECT_EQ(unnamed, 0) << (unnamed == test::killedAtUmask ? "saving set the umask" : "");
    EXPECT_EQ(named, 0) << (named == test::killedAtUmask ? "saving set the umask" : "");
}

}  // namespace
}  // namespace kvl
