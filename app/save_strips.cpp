// SPDX-License-Identifier: GPL-3.0-or-later
// Korvalin dial tester - saving the strips, or the recording of the last test.
#include "app/save_strips.h"

#include <vector>

#include "strip/safe_file.h"
#include "strip/save_name.h"
#include "strip/strip_export.h"

namespace kvl {

namespace {

// Recording types get their own text; the two picture types leave the switch and share the strip
// text.
const char *savedText(ExportType type) {
    switch (type) {
        case ExportType::Vcd:
            return "Aufzeichnung wurde gespeichert";
        case ExportType::Csv:
            return "Messwerte wurden gespeichert";
        case ExportType::Bmp:
        case ExportType::Jpeg:
            break;
    }
    return "Prüfstreifen wurde gespeichert";
}

}  // namespace

void saveStrips(Platform &platform, const PulseRecord &record, TestRecording &recording,
                const std::string &startDirectory) {
    // The picture is composed before the dialog opens, but its result matters only for the picture
    // types: a recording is written even when composing failed.
    const bool composed = composeExportImage(platform.pictures, record);

    std::vector<FilePattern> patterns;
    for (const ExportTypeEntry &t : exportTypes()) patterns.push_back(t.pattern);

    // The dialog comes back with the name typed and the type chosen when the
    // user does not want an existing file replaced.
    std::string proposed = startDirectory + "NS-Prüfstreifen";
    int preselected = 0;
    std::string path;
    const ExportTypeEntry *type = nullptr;
    // The loop ends in three ways: the user cancels, the name is new, or the user agrees to
    // replace the file. Declining the replacement reopens the dialog with the typed name and the
    // chosen type preselected.
    for (;;) {
        const SaveChoice choice = platform.dialogs.saveDialog("Bitte Dateiname und Format wählen",
                                                              proposed, patterns, preselected);
        if (choice.path.empty()) return;
        type = &exportTypeOf(choice.patternIndex);
        // Choosing a recording type before any test has run ends the save with a box; the dialog
        // is not offered again.
        if (isRecordingType(type->type) && !recording.exists) {
            platform.dialogs.messageBox("Nichts zu speichern !",
                                        "Seit dem Programmstart lief noch keine Prüfung");
            return;
        }
        path = nameWithExtension(choice.path, type->extension);
        if (!wouldReplace(path)) break;
        if (platform.dialogs.questionBox(
                "Datei ersetzen ?",
                "Die Datei „" + fileNameOf(path) + "“ gibt es schon.\nSoll sie ersetzt werden?"))
            break;
        proposed = choice.path;
        preselected = choice.patternIndex;
    }

    // For a picture type, a failed composition counts as a failed save and writeExport is not
    // called.
    const bool ok = (composed || isRecordingType(type->type)) &&
                    writeExport(platform, type->type, recording, path);
    if (ok)
        platform.dialogs.messageBox("Erfolg !", savedText(type->type));
    else
        platform.dialogs.messageBox("Fehler !", "Prüfstreifen wurde nicht gespeichert");
}

}  // namespace kvl
