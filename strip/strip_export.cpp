// SPDX-License-Identifier: GPL-3.0-or-later
// Korvalin dial tester - saving the strips as one picture file, or the
// recording of the last test.
#include "strip/strip_export.h"

#include <algorithm>
#include <array>
#include <vector>

#include "platform/picture_catalogue.h"
#include "strip/bmp_writer.h"
#include "strip/csv_writer.h"
#include "strip/jpeg_writer.h"
#include "strip/safe_file.h"
#include "strip/save_name.h"
#include "strip/strip_geometry.h"
#include "strip/vcd_writer.h"

namespace kvl {
namespace {

// The writer's scale runs 0..10; 10 gives libjpeg's quality 100, since the
// strips are measurements and must not be blurred.
constexpr int bestJpegQuality = 10;

enum class FileType { Bmp, Jpeg, Vcd, Csv };

struct FileTypeEntry {
    FileType type;
    FilePattern pattern;
    const char *extension;
    const char *savedText;
};

// In the order of the dialog's list: the pictures first, as they always were.
const std::array<FileTypeEntry, 4> &fileTypes() {
    static const std::array<FileTypeEntry, 4> types{{
        {FileType::Bmp, {"Image (*.bmp)", "*.bmp"}, ".bmp", "Prüfstreifen wurde gespeichert"},
        {FileType::Jpeg, {"Image (*.jpg)", "*.jpg"}, ".jpg", "Prüfstreifen wurde gespeichert"},
        {FileType::Vcd,
         {"Aufzeichnung VCD (*.vcd)", "*.vcd"},
         ".vcd",
         "Aufzeichnung wurde gespeichert"},
        {FileType::Csv, {"Messwerte CSV (*.csv)", "*.csv"}, ".csv", "Messwerte wurden gespeichert"},
    }};
    return types;
}

const FileTypeEntry &typeOf(int patternIndex) {
    const auto &types = fileTypes();
    const int last = static_cast<int>(types.size()) - 1;
    return types[static_cast<std::size_t>(std::clamp(patternIndex, 0, last))];
}

bool isRecordingType(FileType type) {
    return type == FileType::Vcd || type == FileType::Csv;
}

Picture *composeExportImage(PictureStore &pictures, const PulseRecord &record) {
    Picture *image = pictures.create(pic::exportImage, strip::exportWidth, strip::exportHeight);
    if (image) {
        int row = 0;
        for (const Picture *s : currentStrips(pictures, record)) {
            if (s) image->drawPicture(*s, 0, row * strip::exportRowPitch);
            ++row;
        }
    }
    return image;
}

bool writeRecording(Platform &platform, TestRecording &recording, FileType type,
                    const std::string &path) {
    std::int64_t endUs = recording.endUs;
    if (recording.running) {
        // The port of a test that has not been switched off is still open:
        // what its journal holds now belongs in.
        if (const LineJournal *journal = platform.lines.journal()) copyJournal(recording, *journal);
        endUs = platform.clock.monotonicUs();
    }
    return type == FileType::Vcd ? writeVcd(recording, endUs, path) : writeCsv(recording, path);
}

}  // namespace

std::vector<const Picture *> currentStrips(PictureStore &pictures, const PulseRecord &record) {
    const int last = std::clamp(record.stripSlot, 0, strip::slots);
    std::vector<const Picture *> strips;
    for (int n = 1; n <= last; ++n) strips.push_back(pictures.find(pic::stripImage(n)));
    return strips;
}

void saveStrips(Platform &platform, const PulseRecord &record, TestRecording &recording,
                const std::string &startDirectory) {
    const Picture *image = composeExportImage(platform.pictures, record);

    std::vector<FilePattern> patterns;
    for (const FileTypeEntry &t : fileTypes()) patterns.push_back(t.pattern);

    // The dialog comes back with the name typed and the type chosen when the
    // user does not want an existing file replaced.
    std::string proposed = startDirectory + "NS-Prüfstreifen";
    int preselected = 0;
    std::string path;
    const FileTypeEntry *type = nullptr;
    for (;;) {
        const SaveChoice choice = platform.dialogs.saveDialog("Bitte Dateiname und Format wählen",
                                                              proposed, patterns, preselected);
        if (choice.path.empty()) return;
        type = &typeOf(choice.patternIndex);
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

    bool ok = false;
    if (isRecordingType(type->type)) {
        ok = writeRecording(platform, recording, type->type, path);
    } else if (image) {
        // The picture is looked up again: the dialog ran the event loop meanwhile.
        if (const Picture *saved = platform.pictures.find(pic::exportImage)) {
            ok = type->type == FileType::Jpeg ? writeJpeg(*saved, path, bestJpegQuality)
                                              : writeBmp(*saved, path);
        }
    }
    if (ok)
        platform.dialogs.messageBox("Erfolg !", type->savedText);
    else
        platform.dialogs.messageBox("Fehler !", "Prüfstreifen wurde nicht gespeichert");
}

}  // namespace kvl
