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
#include "strip/strip_geometry.h"
#include "strip/vcd_writer.h"

namespace kvl {
namespace {

// The writer's scale runs 0..10; 10 gives libjpeg's quality 100, since the
// strips are measurements and must not be blurred.
constexpr int bestJpegQuality = 10;

bool writeRecording(Platform &platform, TestRecording &recording, ExportType type,
                    const std::string &path) {
    std::int64_t endUs = recording.endUs;
    if (recording.running) {
        // The port of a test that has not been switched off is still open:
        // what its journal holds now belongs in.
        if (const LineJournal *journal = platform.lines.journal()) copyJournal(recording, *journal);
        endUs = platform.clock.monotonicUs();
    }
    return type == ExportType::Vcd ? writeVcd(recording, endUs, path) : writeCsv(recording, path);
}

}  // namespace

const std::array<ExportTypeEntry, 4> &exportTypes() {
    // In the order of the dialog's list: the pictures first, as they always were.
    static const std::array<ExportTypeEntry, 4> types{{
        {ExportType::Bmp, {"Image (*.bmp)", "*.bmp"}, ".bmp"},
        {ExportType::Jpeg, {"Image (*.jpg)", "*.jpg"}, ".jpg"},
        {ExportType::Vcd, {"Aufzeichnung VCD (*.vcd)", "*.vcd"}, ".vcd"},
        {ExportType::Csv, {"Messwerte CSV (*.csv)", "*.csv"}, ".csv"},
    }};
    return types;
}

const ExportTypeEntry &exportTypeOf(int patternIndex) {
    const auto &types = exportTypes();
    const int last = static_cast<int>(types.size()) - 1;
    return types[static_cast<std::size_t>(std::clamp(patternIndex, 0, last))];
}

bool isRecordingType(ExportType type) {
    return type == ExportType::Vcd || type == ExportType::Csv;
}

std::vector<const Picture *> currentStrips(PictureStore &pictures, const PulseRecord &record) {
    const int last = std::clamp(record.stripSlot, 0, strip::slots);
    std::vector<const Picture *> strips;
    for (int n = 1; n <= last; ++n) strips.push_back(pictures.find(pic::stripImage(n)));
    return strips;
}

bool composeExportImage(PictureStore &pictures, const PulseRecord &record) {
    Picture *image = pictures.create(pic::exportImage, strip::exportWidth, strip::exportHeight);
    if (!image) return false;
    int row = 0;
    for (const Picture *s : currentStrips(pictures, record)) {
        if (s) image->drawPicture(*s, 0, row * strip::exportRowPitch);
        ++row;
    }
    return true;
}

bool writeExport(Platform &platform, ExportType type, TestRecording &recording,
                 const std::string &path) {
    if (isRecordingType(type)) return writeRecording(platform, recording, type, path);
    const Picture *image = platform.pictures.find(pic::exportImage);
    if (!image) return false;
    return type == ExportType::Jpeg ? writeJpeg(*image, path, bestJpegQuality)
                                    : writeBmp(*image, path);
}

}  // namespace kvl
