// SPDX-License-Identifier: GPL-3.0-or-later
// Korvalin dial tester tests - a scratch folder removed after the test, and
// file helpers for the saved pictures.
#include "tests/support/temp_folder.h"

#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace kvl::test {

TempFolder::TempFolder() {
    std::string templ = (std::filesystem::temp_directory_path() / "kvl-test-XXXXXX").string();
    // mkdtemp replaces the XXXXXX in place and creates the folder; on failure m_path stays empty
    // and the destructor does nothing.
    if (::mkdtemp(templ.data())) m_path = templ;
}

TempFolder::~TempFolder() {
    if (m_path.empty()) return;
    std::error_code ec;
    // The error_code form keeps removal failures from throwing out of the destructor.
    std::filesystem::remove_all(m_path, ec);
}

std::vector<std::string> TempFolder::names() const {
    std::vector<std::string> out;
    std::error_code ec;
    // A missing folder yields an empty list. Names are sorted because directory order is
    // unspecified.
    for (const auto &e : std::filesystem::directory_iterator(m_path, ec))
        out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
}

std::vector<std::uint8_t> readBytes(const std::string &path) {
    // A file that cannot be opened yields an empty vector.
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeBytes(const std::string &path, const std::vector<std::uint8_t> &bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char *>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

CommandResult runCommand(const std::string &command) {
    CommandResult r;
    // A failed popen returns the default result. Otherwise all output is read until end of file,
    // and status is -1 when the command did not exit normally.
    std::FILE *pipe = ::popen(command.c_str(), "r");
    if (!pipe) return r;
    char buffer[65536];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) r.output.append(buffer, n);
    const int status = ::pclose(pipe);
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

bool commandAvailable(const std::string &name) {
    // Runs through the shell's command -v; true only on exit status 0.
    return runCommand("command -v " + name + " >/dev/null 2>&1").status == 0;
}

std::string shellQuoted(const std::string &text) {
    std::string out = "'";
    for (char c : text) {
        // Each quote becomes the sequence close, escaped quote, reopen: it's becomes 'it'\''s'.
        if (c == '\'')
            out += "'\\''";
        else
            out += c;
    }
    return out + "'";
}

std::vector<std::uint8_t> decodeWithImageMagick(const std::string &path) {
    // Output is raw RGB at 8 bits per channel, three bytes per pixel with no header; any failure
    // gives an empty vector.
    const CommandResult r =
        runCommand("convert " + shellQuoted(path) + " -depth 8 rgb:- 2>/dev/null");
    if (r.status != 0) return {};
    return {r.output.begin(), r.output.end()};
}

}  // namespace kvl::test
