// SPDX-License-Identifier: GPL-3.0-or-later
// Korvalin dial tester - the window of the test protocol: the texts it shows
// and the commands the user gives in it.
#pragma once

#include <string>
#include <vector>

namespace kvl {

struct TextTable {
    std::vector<std::string> titles;
    std::vector<std::vector<std::string>> rows;
};

// Everything the protocol states, as text: the window and the printed page
// show the same.
struct ProtocolSheet {
    std::string title;
    // Date and time, program version, port and adapter, bounce setting.
    std::vector<std::string> facts;
    // The norms the user can pick, and the one the sheet is judged against.
    std::vector<std::string> normNames;
    int norm = 0;
    // The chosen norm with its limits and the source of its figures.
    std::vector<std::string> normLines;
    // One row per cycle, then the mean, deviation, minimum and maximum.
    TextTable cycles;
    // One row per pulse position.
    TextTable pulses;
    // The overall verdict first, then the means and the cycles outside.
    std::vector<std::string> verdict;
    bool passes = false;
    // Odd pulses and rejected nsi changes.
    std::vector<std::string> marks;
};

enum class ProtocolCommand { ChooseNorm, SavePdf, Print, Close };

struct ProtocolChoice {
    ProtocolCommand command = ProtocolCommand::Close;
    int norm = 0;  // the norm picked, for ChooseNorm
};

// Modal over the main window.
class ProtocolWindow {
public:
    virtual ~ProtocolWindow() = default;
    // Shows the sheet (the window opens on the first call) and waits for
    // the user's next command; closing the window is Close.
    virtual ProtocolChoice show(const ProtocolSheet &sheet) = 0;
    virtual void close() = 0;
};

}  // namespace kvl
