// SPDX-License-Identifier: GPL-3.0-or-later
// Korvalin dial tester - the name a file is saved under.
#pragma once

#include <string>

namespace kvl {

// The typed name with the type's extension (".bmp") appended, unless it
// ends in that extension already, in any mix of capitals.
std::string nameWithExtension(const std::string &typed, const std::string &extension);

// The last component of a path, as the user knows the file.
std::string fileNameOf(const std::string &path);

}  // namespace kvl
