// SPDX-License-Identifier: GPL-3.0-or-later
// Korvalin dial tester - the line on the wiring page that says what adapter
// the selected port is and how its lines are followed.
#include "app/adapter_description.h"

#include <vector>

namespace kvl {

namespace {

// Empty parts are skipped and the separator goes only between kept parts, so {"a", "", "b"} gives
// "a, b" and a list of only empty parts gives an empty string.
std::string joined(const std::vector<std::string> &parts) {
    std::string text;
    for (const std::string &part : parts) {
        if (part.empty()) continue;
        if (!text.empty()) text += ", ";
        text += part;
    }
    return text;
}

// Both vendor and product IDs are needed, or nothing is said. The product name is only an extra in
// brackets: vendor "0403", product "6001" and no name give "USB 0403:6001".
std::string usbIds(const AdapterIdentity &identity) {
    if (identity.usbVendor.empty() || identity.usbProduct.empty()) return {};
    std::string ids = "USB " + identity.usbVendor + ":" + identity.usbProduct;
    if (!identity.productName.empty()) ids += " (" + identity.productName + ")";
    return ids;
}

// An unknown fact gives an empty string, which joined then drops, so only facts that are known
// reach the line.
std::string said(const std::optional<bool> &fact, const char *yes, const char *no) {
    if (!fact) return {};
    return *fact ? yes : no;
}

// When the timing is known, the text always starts with the wait or poll phrase because that part
// is never empty. For example, pollMs 5 without waiting gives "alle 5 ms abgefragt".
std::string timingText(const LineTiming &timing) {
    if (!timing.known) return {};
    const std::string how = timing.waits
                                ? "wartet auf Änderungen"
                                : "alle " + std::to_string(timing.pollMs) + " ms abgefragt";
    return joined(
        {how, said(timing.countersUsed, "Zähler genutzt", "Zähler nicht genutzt"),
         said(timing.lowLatency, "FTDI Low Latency gesetzt", "FTDI Low Latency nicht gesetzt"),
         said(timing.realtime, "mit Echtzeit-Priorität", "ohne Echtzeit-Priorität")});
}

}  // namespace

// The driver gets its prefix only when it is set, so an empty identity gives an empty summary.
std::string adapterSummary(const AdapterIdentity &identity) {
    return joined({identity.device,
                   identity.driver.empty() ? std::string() : "Treiber " + identity.driver,
                   usbIds(identity)});
}

std::string adapterDescription(const std::string &portName, const AdapterIdentity &identity,
                               const LineTiming &timing) {
    // The ": " and "; Leitungen: " joins are added only for pieces that are not empty, so a port
    // with nothing known gives just its name, such as "COM5".
    if (portName.empty()) return "Kein COM Port gewählt";
    std::string text = portName;
    const std::string adapter = adapterSummary(identity);
    if (!adapter.empty()) text += ": " + adapter;
    const std::string lines = timingText(timing);
    if (!lines.empty()) text += "; Leitungen: " + lines;
    return text;
}

}  // namespace kvl
