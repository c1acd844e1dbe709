// SPDX-License-Identifier: GPL-3.0-or-later
// Korvalin dial tester - saving the strips as one picture file.
#include "strip/strip_export.h"

#include <algorithm>
#include <vector>

#include "platform/picture_catalogue.h"
#include "strip/bmp_writer.h"
#include "strip/jpeg_writer.h"
#include "strip/strip_geometry.h"

namespace kvl {
namespace {

constexpr int jpegPatternIndex = 1;
// The writer's scale runs 0..10; 10 gives libjpeg's quality 100, since the
// strips are measurements and must not be blurred.
constexpr int bestJpegQuality = 10;

}  // namespace

std::vector<const Picture *> currentStrips(PictureStore &pictures, const PulseRecord &record) {
    const int last = std::clamp(record.stripSlot, 0, strip::slots);
    std::vector<const Picture *> strips;
    for (int n = 1; n <= last; ++n) strips.push_back(pictures.find(pic::stripImage(n)));
    return strips;
}

void saveStrips(Platform &platform, const PulseRecord &record, const std::string &startDirectory) {
    Picture *image =
        platform.pictures.create(pic::exportImage, strip::exportWidth, strip::exportHeight);
    if (image) {
        int row = 0;
        for (const Picture *s : currentStrips(platform.pictures, record)) {
            if (s) image->drawPicture(*s, 0, row * strip::exportRowPitch);
            ++row;
        }
    }

    const std::vector<FilePattern> patterns{{"Image (*.bmp)", "*.bmp"}, {"Image (*.jpg)", "*.jpg"}};
    const SaveChoice choice = platform.dialogs.saveDialog(
        "Bitte Dateiname und Format wählen", startDirectory + "NS-Prüfstreifen", patterns, 0);
    if (choice.path.empty()) return;

    // The picture is looked up again: the dialog ran the event loop meanwhile.
    const Picture *saved = image ? platform.pictures.find(pic::exportImage) : nullptr;
    bool ok = false;
    if (saved) {
        ok = choice.patternIndex == jpegPatternIndex
                 ? writeJpeg(*saved, choice.path + ".jpg", bestJpegQuality)
                 : writeBmp(*saved, choice.path + ".bmp");
    }
    if (ok)
        platform.dialogs.messageBox("Erfolg !", "Prüfstreifen wurde gespeichert");
    else
        platform.dialogs.messageBox("Fehler !", "Prüfstreifen wurde nicht gespeichert");
}

}  // namespace kvl
