// SPDX-License-Identifier: GPL-3.0-or-later
// Korvalin dial tester - the strips as one picture file, and the recording
// of the last test, written in the types the save dialog offers.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "measure/pulse_record.h"
#include "measure/test_recording.h"
#include "platform/platform.h"

namespace kvl {

enum class ExportType { Bmp, Jpeg, Vcd, Csv };

struct ExportTypeEntry {
    ExportType type;
    FilePattern pattern;
    const char *extension;
};

// The types in the order of the dialog's pattern list.
const std::array<ExportTypeEntry, 4> &exportTypes();
// The type of a pattern index the dialog gave back; one out of range is
// the nearest.
const ExportTypeEntry &exportTypeOf(int patternIndex);
// The line changes or the figures of the last test, not a picture.
bool isRecordingType(ExportType type);

// The strips of the current set, strip 1 first: after the number wrapped,
// strips beyond record.stripSlot belong to the set before. A strip that was
// never drawn is nullptr.
std::vector<const Picture *> currentStrips(PictureStore &pictures, const PulseRecord &record);

// Stacks the strips shown so far (up to record.stripSlot) into the export
// picture; false when it cannot be made.
bool composeExportImage(PictureStore &pictures, const PulseRecord &record);

// Writes the export picture or the recording as `type` to path, through a
// file without a name until it is complete; true when it is. The picture is
// looked up in the store now (a dialog may have run the event loop since it
// was composed); a recording of a test still running reaches to now.
bool writeExport(Platform &platform, ExportType type, TestRecording &recording,
                 const std::string &path);

}  // namespace kvl
