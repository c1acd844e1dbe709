// SPDX-License-Identifier: GPL-3.0-or-later
// Korvalin dial tester benchmarks - figures printed as a Markdown table.
#pragma once

#include <string>
#include <vector>

namespace kvl::bench {

std::string fmt(const char *format, ...) __attribute__((format(printf, 1, 2)));
const char *verdict(bool met);

// Collects rows and prints them with aligned columns, so that the output
// can go into the README as it is.
class Table {
public:
    explicit Table(std::vector<std::string> header);
    // Missing cells at the end stay empty.
    void row(std::vector<std::string> cells);
    void print() const;

private:
    std::vector<std::string> m_header;
    std::vector<std::vector<std::string>> m_rows;
};

}  // namespace kvl::bench
