// SPDX-License-Identifier: GPL-3.0-or-later
// Korvalin dial tester benchmarks - figures printed as a Markdown table.
#include "bench/support/table.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>

namespace kvl::bench {

namespace {

// Columns are aligned by characters, not bytes: a "µ" or an umlaut is one.
std::size_t width(const std::string &text) {
    // Prints rows as a Markdown table with columns padded by character count: print sizes each
    // column to its widest cell, at least three, then writes the header, a dash rule and the rows.
    return static_cast<std::size_t>(std::count_if(text.begin(), text.end(), [](char c) {
        // UTF-8 continuation bytes have the form 10xxxxxx; counting only the other bytes counts
        // one per character, so "µ", two bytes, counts 1.
        return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    }));
}

void printRow(const std::vector<std::string> &cells, const std::vector<std::size_t> &widths) {
    std::printf("|");
    for (std::size_t i = 0; i < widths.size(); ++i) {
        const std::string cell = i < cells.size() ? cells[i] : "";
        // Padding is the column width less the cell's character count. print made every cell fit,
        // so this never goes below zero. Cells beyond the header's columns are not printed.
        std::printf(" %s%s |", cell.c_str(), std::string(widths[i] - width(cell), ' ').c_str());
    }
    std::printf("\n");
}

}  // namespace

std::string fmt(const char *format, ...) {
    char buffer[512];
    va_list args;
    va_start(args, format);
    // vsnprintf cuts output longer than 511 characters short but still ends the buffer with a
    // terminator.
    std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    return buffer;
}

const char *verdict(bool met) {
    return met ? "met" : "missed";
}

Table::Table(std::vector<std::string> header) : m_header(std::move(header)) {}

void Table::row(std::vector<std::string> cells) {
    m_rows.push_back(std::move(cells));
}

void Table::print() const {
    std::vector<std::size_t> widths;
    for (const std::string &h : m_header) widths.push_back(std::max<std::size_t>(width(h), 3));
    for (const auto &r : m_rows)
        for (std::size_t i = 0; i < r.size() && i < widths.size(); ++i)
            widths[i] = std::max(widths[i], width(r[i]));
    printRow(m_header, widths);
    std::printf("|");
    for (std::size_t w : widths) std::printf("%s|", std::string(w + 2, '-').c_str());
    std::printf("\n");
    for (const auto &r : m_rows) printRow(r, widths);
}

}  // namespace kvl::bench
