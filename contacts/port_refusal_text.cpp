// SPDX-License-Identifier: GPL-3.0-or-later
// Korvalin dial tester - why a port cannot be used, in the user's words.
#include "contacts/port_refusal_text.h"

#include <cstring>

namespace kvl {

namespace {

using Reason = PortRefusal::Reason;

// Gives e.g. "COM5 (/dev/ttyUSB0)"; with no device path known, just the port name, so the message
// never shows empty parentheses.
std::string portAndDevice(const std::string &portName, const PortRefusal &refusal) {
    if (refusal.device.empty()) return portName;
    return portName + " (" + refusal.device + ")";
}

// "ModemManager (Prozess 812)", "Prozess 812" or "einem anderen Programm".
std::string holder(const PortRefusal &refusal) {
    // A holderPid of 0 or less means no process was identified, so only the name (or a general
    // phrase) is shown; the pid text built here is then unused.
    const std::string pid = "Prozess " + std::to_string(refusal.holderPid);
    if (refusal.holderPid <= 0)
        return refusal.holderName.empty() ? "einem anderen Programm" : refusal.holderName;
    if (refusal.holderName.empty()) return pid;
    return refusal.holderName + " (" + pid + ")";
}

// The programs that take serial adapters most often, each with its own way
// out; any other is ended by the user.
std::string holderWayOut(const PortRefusal &refusal) {
    // Exact name match only; any other holder, including an empty name, gets the general advice to
    // end the program.
    if (refusal.holderName == "ModemManager")
        return "Abhilfe: einige Sekunden warten oder ModemManager den Adapter per udev-Regel "
               "(ENV{ID_MM_DEVICE_IGNORE}=\"1\") nicht mehr prüfen lassen.";
    if (refusal.holderName == "brltty")
        return "Abhilfe: ohne Braillezeile brltty entfernen: sudo apt remove brltty";
    return "Abhilfe: das andere Programm beenden.";
}

std::string errorName(int error) {
    // strerrorname_np gives the symbolic errno name, e.g. "EACCES" for 13; for a number it does
    // not know it returns null, and the decimal value is shown instead.
    const char *name = strerrorname_np(error);
    return name ? name : std::to_string(error);
}

}  // namespace

std::string portRefusalText(const std::string &portName, const PortRefusal &refusal) {
    const std::string port = portAndDevice(portName, refusal);
    switch (refusal.reason) {
        // None is worded as Missing: a refusal without a reason reads as a device that is not
        // there.
        case Reason::None:
        case Reason::Missing:
            return port + " ist nicht vorhanden !\nAbhilfe: den Adapter einstecken.";
        case Reason::Console:
            return port +
                   " ist die Konsole des Systems und wird nie geöffnet !\n"
                   "Abhilfe: einen anderen COM Port (USB-Adapter) verwenden.";
        case Reason::NoPermission: {
            // Without a known user name the literal "$USER" is shown, so the suggested adduser
            // command still works when pasted into a shell.
            const std::string user = refusal.userName.empty() ? "$USER" : refusal.userName;
            return port + ": keine Berechtigung !\nAbhilfe: den Benutzer " + user +
                   " in die Gruppe dialout aufnehmen: sudo adduser " + user +
                   " dialout\ndanach neu anmelden.";
        }
        case Reason::InUse:
            return port + " wird von " + holder(refusal) + " benutzt !\n" + holderWayOut(refusal);
        case Reason::LockedByOther: {
            // The leading space is added only with a file name, so an unknown lock file leaves no
            // double space.
            const std::string lock = refusal.lockFile.empty() ? "" : " " + refusal.lockFile;
            // With no holder process known there is no program to name, so the general way out
            // replaces holderWayOut.
            if (refusal.holderPid <= 0)
                return port + " ist durch die Sperrdatei" + lock +
                       " belegt !\nAbhilfe: das Programm beenden, das sie angelegt hat.";
            return port + " ist durch die Sperrdatei" + lock + " von " + holder(refusal) +
                   " belegt !\n" + holderWayOut(refusal);
        }
        case Reason::StillReleasing:
            return port +
                   " antwortet nicht und ist noch nicht freigegeben !\n"
                   "Abhilfe: den Adapter aus- und wieder einstecken.";
        case Reason::NotATerminal:
            return port + " ist keine serielle Schnittstelle !";
        case Reason::SettingsRefused:
            return port +
                   " nimmt 300 Baud 8N1 nicht an !\nAbhilfe: einen anderen Adapter verwenden.";
        case Reason::OpenFailed:
            return port + " lässt sich nicht öffnen (Fehler " + errorName(refusal.error) + ") !";
        case Reason::AlreadyOpen:
            return port + " ist schon geöffnet !";
    }
    // Reached only when reason holds a value that none of the cases names.
    return port + " nicht nutzbar !";
}

bool refusalWorthTelling(const PortRefusal &refusal) {
    switch (refusal.reason) {
        // These three mean the name simply has no usable serial device behind it; every other
        // reason is told.
        case Reason::None:
        case Reason::Missing:
        case Reason::NotATerminal:
            return false;
        default:
            return true;
    }
}

}  // namespace kvl
