// Korvalin dial tester - the contact lines over a real serial port.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "contacts/system_roots.h"
#include "platform/contact_lines.h"

namespace kvl {

class ModemStatusSource;

class SerialContactLines : public ContactLines {
public:
    // resolver maps a port name to a device path; the default is devicePathForPort.
    using Resolver = std::function<std::optional<std::string>(const std::string &)>;
    // What talks to the driver of an opened descriptor; the default is
    // TtyModemStatus. Tests put a scripted driver behind a pseudo-terminal.
    using SourceFactory = std::function<std::shared_ptr<ModemStatusSource>(int fd)>;
    SerialContactLines();
    explicit SerialContactLines(Resolver resolver);
    SerialContactLines(Resolver resolver, SourceFactory sourceFactory);
    // roots: where the system's locks, processes and console are looked up.
    SerialContactLines(Resolver resolver, SystemRoots roots);
    SerialContactLines(Resolver resolver, SourceFactory sourceFactory, SystemRoots roots);
    ~SerialContactLines() override;

    bool openContactPort(const std::string &name) override;
    void setRts(bool on) override;
    int readLine(ModemLine line) override;
    void closeContactPort() override;
    const LineJournal *journal() const override;

private:
    struct Port;
    Resolver m_resolver;
    SourceFactory m_sourceFactory;
    SystemRoots m_roots;
    std::unique_ptr<Port> m_port;
};

}  // namespace kvl
