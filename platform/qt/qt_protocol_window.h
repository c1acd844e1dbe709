// SPDX-License-Identifier: GPL-3.0-or-later
// Korvalin dial tester - the window of the test protocol with Qt.
#pragma once

#include <memory>

#include "platform/protocol_window.h"

class QWidget;

namespace kvl {

// A dialog over the main window, modal while it is open. Its parts carry
// object names, so that a test finds them: "title", "facts", "norm" (the
// choice of norm), "normLines", "cycles" and "pulses" (tables), "verdict",
// "marks", and the buttons "savePdf", "print" and "close".
class QtProtocolWindow : public ProtocolWindow {
public:
    explicit QtProtocolWindow(QWidget *parent);
    ~QtProtocolWindow() override;
    ProtocolChoice show(const ProtocolSheet &sheet) override;
    void close() override;

    // The dialog itself, for tests.
    QWidget *widget() const;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

}  // namespace kvl
