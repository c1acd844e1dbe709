// SPDX-License-Identifier: GPL-3.0-or-later
// Korvalin dial tester - the name a file is saved under.
#include "strip/save_name.h"

#include <algorithm>

namespace kvl {

namespace {

char lowerAscii(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool endsWithIgnoringCase(const std::string &text, const std::string &end) {
    if (end.size() > text.size()) return false;
    return std::equal(end.rbegin(), end.rend(), text.rbegin(),
                      [](char a, char b) { return lowerAscii(a) == lowerAscii(b); });
}

}  // namespace

std::string nameWithExtension(const std::string &typed, const std::string &extension) {
    // A name that is nothing but the extension (".bmp") is a hidden file
    // without a name of its own: it still gets the extension.
    const std::string name = fileNameOf(typed);
    if (name.size() > extension.size() && endsWithIgnoringCase(name, extension)) return typed;
    return typed + extension;
}

std::string fileNameOf(const std::string &path) {
    const auto slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace kvl
