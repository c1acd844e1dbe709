// SPDX-License-Identifier: GPL-3.0-or-later
// Korvalin dial tester - writing a file so that a failure never costs the
// file that was there before, and a program killed while saving leaves
// nothing behind.
#pragma once

#include <cstdio>
#include <string>

namespace kvl {

// The data go to a new file in the target's folder that has no name while it
// is written (so that nothing is left if the program is killed meanwhile),
// and replaces the target in one rename once it is complete and on disk. On
// file systems that cannot make unnamed files it has a hidden name while it
// is written. Until commit() succeeds the target is untouched; a SafeFile
// given up (or destroyed before commit) leaves no file of its own.
class SafeFile {
public:
    explicit SafeFile(std::string targetPath);
    ~SafeFile();
    SafeFile(const SafeFile &) = delete;
    SafeFile &operator=(const SafeFile &) = delete;

    // Creates the new file; false when the folder cannot take it or the
    // target exists and may not be written.
    bool open();
    // The stream of the new file (nullptr before open or after commit).
    std::FILE *stream() const { return m_file; }
    // Flushes and syncs the new file, gives it the target's name and closes
    // it. On failure the new file is gone and the target unchanged.
    bool commit();
    // Closes and removes the new file; the target stays as it was.
    void discard();

private:
    bool linkIntoPlace(int fd, bool &placed);

    std::string m_target;
    std::string m_temporary;  // the hidden name, when the file has one
    std::FILE *m_file = nullptr;
};

// True when something already has this name that saving would replace: a
// file, or a link (even one that points nowhere). A folder is not replaced;
// saving onto it fails.
bool wouldReplace(const std::string &path);

}  // namespace kvl
