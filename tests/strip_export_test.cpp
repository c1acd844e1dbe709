// SPDX-License-Identifier: GPL-3.0-or-later
// Korvalin dial tester tests - saving the strips: the dialog, the picture in
// the file, the messages, and what a failed save leaves behind.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>

#include <cstdint>
#include <string>
#include <vector>

#include "app/draw_strip.h"
#include "app/save_strips.h"
#include "platform/catalogue.h"
#include "tests/support/fake_platform.h"
#include "tests/support/strip_cycles.h"
#include "tests/support/temp_folder.h"
#include "tests/support/write_limits.h"

namespace kvl {
namespace {

// Every failed save is expected to show this box, whatever the file type.
const std::string failureTitle = "Fehler !";
const std::string failureText = "Prüfstreifen wurde nicht gespeichert";

// Each test gets a fresh fake platform and its own temporary folder.
class SaveTest : public ::testing::Test {
protected:
    test::FakePlatform fp;
    test::TempFolder dir;

    // The trailing slash matters, because the dialog's default path is this directory joined
    // directly to a file name.
    void SetUp() override { fp.session.startDirectory = dir.path() + "/"; }

    // A test of a few line changes, switched off: the recording types have
    // something to save.
    void recordShortTest() {
        // Times are in microseconds: switch-on at 5 s and RTS 10 µs later.
        RecordingStart start;
        start.switchedOnUs = 5'000'000;
        start.rtsOnUs = 5'000'010;
        start.port = "COM5";
        beginRecording(fp.session.recording, start);
        // Two line changes, the second raising dcdLevelBit, so the recording is not empty.
        fp.session.recording.changes = {{5'000'005, 0}, {5'000'020, dcdLevelBit}};
        // The recording ends at 5.1 s; from now on the VCD and CSV types have something to write.
        endRecording(fp.session.recording, nullptr, 5'100'000);
    }

    // Strips drawn from cycles of different pulse counts, so that each strip
    // differs from the others and a strip saved in the wrong place shows.
    void drawCycles(int count) {
        for (int i = 0; i < count; ++i) {
            // Cycle i has 1 + i % 10 pulses. Strips 1 to 10 therefore differ, and cycle 11 repeats
            // the count of cycle 1.
            test::fillMeasuredCycle(fp.record, test::idealPulses(1 + i % 10), 1000, 1100);
            drawStrip(fp.session);
        }
    }

    // The user agrees to replace a file of that name, if asked.
    void save(const std::string &path, int pattern) {
        // Queues one answer to the save dialog (path and file-type index) and agrees to a replace
        // question if one comes.
        fp.dialogs.saveAnswers.push_back({path, pattern});
        fp.dialogs.questionAnswers = {true};
        saveStrips(fp.session.platform, fp.session.record, fp.session.recording,
                   fp.session.startDirectory);
        // Unused answers are dropped so they cannot leak into the next save.
        fp.dialogs.questionAnswers.clear();
    }

    // The file as ImageMagick decodes it, compared with strips 1..slots at
    // rows (n - 1) * 160 and black everywhere else.
    void expectSavedStrips(const std::string &path, int slots) {
        // The decoded picture must be 1400 × 1600 pixels of three bytes each.
        const auto rgb = test::decodeWithImageMagick(path);
        ASSERT_EQ(rgb.size(), 1400u * 1600 * 3) << path;
        int wrong = 0;
        // Counting stops after five wrong pixels to keep the report short.
        for (int y = 0; y < 1600 && wrong < 5; ++y) {
            // Each strip takes 160 rows, 150 of picture and 10 of gap. For example, y 1595 gives
            // strip 10, row 155, which must be black.
            const int n = y / 160 + 1, row = y % 160;
            // Strips beyond the current slot and all gap rows get no picture, so black is expected
            // there.
            const Picture *strip =
                (n <= slots && row < 150) ? fp.pictures.find(pic::stripImage(n)) : nullptr;
            for (int x = 0; x < 1400 && wrong < 5; ++x) {
                // Rows are 1400 pixels of 3 bytes, top row first in the decoded data.
                const size_t at = (static_cast<size_t>(y) * 1400 + x) * 3;
                const Rgb got{rgb[at], rgb[at + 1], rgb[at + 2]};
                const Rgb want = strip ? strip->pixel(x, row) : colours::black;
                if (got != want) {
                    ADD_FAILURE() << "pixel " << x << "," << y << " of strip " << n;
                    ++wrong;
                }
            }
        }
    }
};

TEST_F(SaveTest, TheDialogProposesTheStartFolderAndEveryFileType) {
    // With no queued answer the fake dialog ends as cancelled.
    saveStrips(fp.session.platform, fp.session.record, fp.session.recording,
               fp.session.startDirectory);  // cancelled: the fake dialog has no answer
    ASSERT_EQ(fp.dialogs.saves.size(), 1u);
    const auto &s = fp.dialogs.saves[0];
    EXPECT_EQ(s.title, "Bitte Dateiname und Format wählen");
    // The proposal is the start folder plus a fixed name without an extension.
    EXPECT_EQ(s.defaultPath, dir.path() + "/NS-Prüfstreifen");
    ASSERT_EQ(s.patterns.size(), 4u);
    EXPECT_EQ(s.patterns[0].description, "Image (*.bmp)");
    EXPECT_EQ(s.patterns[0].pattern, "*.bmp");
    EXPECT_EQ(s.patterns[1].description, "Image (*.jpg)");
    EXPECT_EQ(s.patterns[1].pattern, "*.jpg");
    EXPECT_EQ(s.patterns[2].description, "Aufzeichnung VCD (*.vcd)");
    EXPECT_EQ(s.patterns[2].pattern, "*.vcd");
    EXPECT_EQ(s.patterns[3].description, "Messwerte CSV (*.csv)");
    EXPECT_EQ(s.patterns[3].pattern, "*.csv");
    // Index 0, the BMP pattern, is chosen when the dialog opens.
    EXPECT_EQ(s.preselected, 0);
    EXPECT_TRUE(fp.dialogs.boxes.empty()) << "cancel says nothing";
    EXPECT_TRUE(dir.names().empty()) << "cancel writes nothing";
}

TEST_F(SaveTest, TheBmpHoldsTheStripsOfTheCurrentSetWithBlackGaps) {
    // Decoding the saved file needs ImageMagick, so the test is skipped without it.
    if (!test::commandAvailable("convert")) GTEST_SKIP() << "ImageMagick's convert is missing";
    struct Case {
        int cycles;
        int slots;
    };
    // 10: all ten strips, the last at rows 1440..1589; 13: the number wrapped,
    // only the three newest count; 0: nothing drawn, all black.
    for (Case c : {Case{10, 10}, Case{3, 3}, Case{0, 0}}) {
        SCOPED_TRACE("after " + std::to_string(c.cycles) + " more cycles");
        // Cycles accumulate across the cases on the one fixture: first 10, then 13 in all, which
        // wraps the slot to 3.
        drawCycles(c.cycles);
        // Forcing slot 0 gives the case where no strip counts and the whole picture is black.
        if (c.cycles == 0) fp.record.stripSlot = 0;  // as after switching a test on
        ASSERT_EQ(fp.record.stripSlot, c.slots);
        const std::string name = "set" + std::to_string(c.cycles);
        fp.dialogs.boxes.clear();
        save(dir.file(name), 0);
        ASSERT_EQ(fp.dialogs.boxes.size(), 1u);
        EXPECT_EQ(fp.dialogs.boxes[0].title, "Erfolg !");
        EXPECT_EQ(fp.dialogs.boxes[0].text, "Prüfstreifen wurde gespeichert");
        // The size is 54 header bytes plus 1600 rows of 1400 × 3 = 4200 bytes. Since 4200 is a
        // multiple of four, rows need no padding.
        EXPECT_EQ(test::readBytes(dir.file(name + ".bmp")).size(), 6720054u);
        expectSavedStrips(dir.file(name + ".bmp"), c.slots);
    }
}

TEST_F(SaveTest, TheBmpHeadersDescribeTheWholeExportPicture) {
    drawCycles(2);
    save(dir.file("strips"), 0);
    const auto b = test::readBytes(dir.file("strips.bmp"));
    ASSERT_EQ(b.size(), 6720054u);
    // Reads a little-endian field of size bytes by shifting in from its last byte down to its
    // first.
    const auto le = [&](size_t at, int size) {
        std::uint32_t v = 0;
        for (int i = size - 1; i >= 0; --i) v = v << 8 | b[at + i];
        return v;
    };
    struct Field {
        size_t offset;
        int size;
        std::uint32_t value;
        const char *name;
    };
    // The signature bytes 'B', 'M' read little-endian as 'B' | 'M' << 8. The height of 1600 is ten
    // strips of 160 rows.
    const Field fields[] = {
        {0, 2, 'B' | 'M' << 8, "signature"},
        {2, 4, 6720054, "file size"},
        {6, 2, 0, "reserved"},
        {8, 2, 0, "reserved"},
        {10, 4, 54, "offset of the pixel rows"},
        {14, 4, 40, "information header size"},
        {18, 4, 1400, "width"},
        {22, 4, 1600, "height, positive: bottom row first"},
        {26, 2, 1, "planes"},
        {28, 2, 24, "bits per pixel"},
        {30, 4, 0, "compression"},
        {34, 4, 6720000, "size of the pixel rows"},
        {38, 4, 0, "horizontal resolution"},
        {42, 4, 0, "vertical resolution"},
        {46, 4, 0, "colours used"},
        {50, 4, 0, "important colours"},
    };
    for (const Field &f : fields) EXPECT_EQ(le(f.offset, f.size), f.value) << f.name;
    // Bottom row first: the file's last row is the top row of strip 1.
    const Picture *strip1 = fp.pictures.find(pic::stripImage(1));
    ASSERT_NE(strip1, nullptr);
    // Row 1599 of the file, after the 54-byte header, holds the picture's top row.
    const size_t topRow = 54 + 4200u * 1599;
    for (int x = 0; x < 1400; ++x) {
        const Rgb want = strip1->pixel(x, 0);
        // BMP stores each pixel as blue, green, red, so the bytes are read in reverse.
        ASSERT_EQ((Rgb{b[topRow + 3 * x + 2], b[topRow + 3 * x + 1], b[topRow + 3 * x]}), want)
            << "top row, x " << x;
    }
}

TEST_F(SaveTest, TheNameIsKeptAsTypedAndGetsTheExtensionOnlyWhenItLacksIt) {
    drawCycles(2);
    struct Case {
        std::string name;
        int pattern;
        std::string written;
    };
    // The extension is added when the name lacks the chosen type's extension, ignoring case. So
    // c.jpg saved as BMP becomes c.jpg.bmp, E.JPG saved as JPEG stays as typed, and a name that is
    // only .bmp gets a second one.
    for (const Case &c :
         {Case{"a.bmp", 0, "a.bmp"}, Case{"b", 1, "b.jpg"}, Case{"c.jpg", 0, "c.jpg.bmp"},
          Case{"d", 0, "d.bmp"}, Case{"E.JPG", 1, "E.JPG"}, Case{".bmp", 0, ".bmp.bmp"}}) {
        save(dir.file(c.name), c.pattern);
        EXPECT_FALSE(test::readBytes(dir.file(c.written)).empty()) << c.written;
    }
    // Every name was new, so no replace question was asked.
    EXPECT_TRUE(fp.dialogs.questions.empty()) << "nothing was there to replace";
    // Each case wrote exactly one file and nothing else appeared.
    EXPECT_EQ(dir.names(), (std::vector<std::string>{".bmp.bmp", "E.JPG", "a.bmp", "b.jpg",
                                                     "c.jpg.bmp", "d.bmp"}));
    // The JPEG check runs only where ImageMagick's identify is available.
    if (test::commandAvailable("identify")) {
        const auto r = test::runCommand("identify -format '%w %h %[jpeg:sampling-factor] %Q' " +
                                        test::shellQuoted(dir.file("b.jpg")));
        // Full size, chroma sampled 2x2 against 1x1, and quality 100.
        EXPECT_EQ(r.output, "1400 1600 2x2,1x1,1x1 100");
    }
}

// An existing file is replaced only when the user says so; "Nein" brings the
// dialog back with the name as typed and the type chosen.
TEST_F(SaveTest, AnExistingFileIsReplacedOnlyAfterTheUserAgrees) {
    drawCycles(2);
    // Strips and a recording, so each of the four types has something to write.
    recordShortTest();
    // One hundred bytes of 9 mark the old file, so a replacement can be detected.
    const std::vector<std::uint8_t> earlier(100, 9);
    struct Case {
        const char *typed;
        int pattern;
        const char *existing;
        std::vector<bool> answers;
        // What the dialog is given back after "Nein": a name, or cancel.
        const char *secondName;
        const char *written;  // nullptr: nothing new
        bool replaced;
    };
    // The first two cases agree and replace, whether the extension is typed or not. The third
    // refuses and then cancels, writing nothing. The fourth refuses, then names other, so
    // other.vcd appears beside the old file. The fifth refuses, names strips again, is asked again
    // and agrees, so strips.csv is replaced.
    const Case cases[] = {
        {"strips", 0, "strips.bmp", {true}, nullptr, nullptr, true},
        {"strips.bmp", 0, "strips.bmp", {true}, nullptr, nullptr, true},
        {"strips", 1, "strips.jpg", {false}, nullptr, nullptr, false},
        {"strips", 2, "strips.vcd", {false}, "other", "other.vcd", false},
        {"strips", 3, "strips.csv", {false, true}, "strips", nullptr, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.typed) + " as " + std::to_string(c.pattern));
        test::TempFolder folder;
        test::writeBytes(folder.file(c.existing), earlier);
        // A fresh fake per case, so questions, dialogs and boxes count from zero.
        fp.dialogs = test::FakeDialogs{};
        fp.dialogs.saveAnswers.push_back({folder.file(c.typed), c.pattern});
        // Without a second name the reopened dialog finds no answer and is cancelled.
        if (c.secondName) fp.dialogs.saveAnswers.push_back({folder.file(c.secondName), c.pattern});
        fp.dialogs.questionAnswers.assign(c.answers.begin(), c.answers.end());
        saveStrips(fp.session.platform, fp.session.record, fp.session.recording,
                   fp.session.startDirectory);

        // One question is asked each time an existing file is chosen; other.vcd is new and asks
        // none.
        ASSERT_EQ(fp.dialogs.questions.size(), c.answers.size());
        for (const auto &q : fp.dialogs.questions) {
            EXPECT_EQ(q.title, "Datei ersetzen ?");
            EXPECT_EQ(q.text, std::string("Die Datei „") + c.existing +
                                  "“ gibt es schon.\nSoll sie ersetzt werden?");
        }
        // An agreed last answer ends the dialogs there. A refused one brings one more dialog,
        // which either names a file or is cancelled.
        const std::size_t dialogs = c.answers.back() ? c.answers.size() : c.answers.size() + 1;
        ASSERT_EQ(fp.dialogs.saves.size(), dialogs);
        // Every reopened dialog proposes the name as first typed and keeps the type chosen.
        for (std::size_t i = 1; i < fp.dialogs.saves.size(); ++i) {
            EXPECT_EQ(fp.dialogs.saves[i].defaultPath, folder.file(c.typed)) << "as typed";
            EXPECT_EQ(fp.dialogs.saves[i].preselected, c.pattern) << "the type chosen";
        }
        // The old file's content changes only when it was replaced.
        EXPECT_EQ(test::readBytes(folder.file(c.existing)) != earlier, c.replaced);
        std::vector<std::string> names{c.existing};
        if (c.written) names.push_back(c.written);
        std::sort(names.begin(), names.end());
        EXPECT_EQ(folder.names(), names);
        // A save took place when the old file was replaced or a new one written; only then is a
        // success box shown.
        const bool saved = c.replaced || c.written;
        ASSERT_EQ(fp.dialogs.boxes.size(), saved ? 1u : 0u) << "cancel says nothing";
        if (saved) {
            EXPECT_EQ(fp.dialogs.boxes[0].title, "Erfolg !");
        }
    }
}

TEST_F(SaveTest, BeforeAnyTestTheRecordingTypesHaveNothingToSave) {
    // Strips are drawn but no recording is made, so the VCD and CSV types (2 and 3) have nothing
    // to save.
    drawCycles(2);
    for (int pattern : {2, 3}) {
        fp.dialogs.boxes.clear();
        save(dir.file("recording"), pattern);
        ASSERT_EQ(fp.dialogs.boxes.size(), 1u);
        EXPECT_EQ(fp.dialogs.boxes[0].title, "Nichts zu speichern !");
        EXPECT_EQ(fp.dialogs.boxes[0].text, "Seit dem Programmstart lief noch keine Prüfung");
    }
    // Neither refused type created a file.
    EXPECT_TRUE(dir.names().empty());
    // The pictures can be saved all the same.
    save(dir.file("strips"), 0);
    EXPECT_EQ(dir.names(), std::vector<std::string>{"strips.bmp"});
}

TEST_F(SaveTest, AFolderThatCannotBeWrittenGivesTheFailureMessage) {
    drawCycles(1);
    recordShortTest();
    // Because plain is a file, plain/strips lies under a path that is not a folder, for every
    // type.
    test::writeBytes(dir.file("plain"), {1, 2, 3});
    for (int pattern : {0, 1, 2, 3}) {
        fp.dialogs.boxes.clear();
        save(dir.file("plain/strips"), pattern);
        ASSERT_EQ(fp.dialogs.boxes.size(), 1u);
        EXPECT_EQ(fp.dialogs.boxes[0].title, failureTitle);
        EXPECT_EQ(fp.dialogs.boxes[0].text, failureText);
    }
    // Only the blocking file exists; no type left anything.
    EXPECT_EQ(dir.names(), std::vector<std::string>{"plain"});
}

TEST_F(SaveTest, AReadOnlyFolderKeepsItsFilesAndGivesTheFailureMessage) {
    drawCycles(2);
    recordShortTest();
    // Old files of different sizes and fill bytes for three types; no CSV exists.
    const std::vector<std::uint8_t> earlierBmp(1000, 3), earlierJpg(700, 4), earlierVcd(50, 1);
    test::writeBytes(dir.file("strips.bmp"), earlierBmp);
    test::writeBytes(dir.file("strips.jpg"), earlierJpg);
    test::writeBytes(dir.file("strips.vcd"), earlierVcd);
    // The lambda runs with the folder read-only. It returns 0, or 1 plus the first type index not
    // reported as failed.
    const int result = test::runWithReadOnlyFolder(dir.path(), [&] {
        for (int pattern : {0, 1, 2, 3}) {
            fp.dialogs.boxes.clear();
            save(dir.file("strips"), pattern);
            const bool failed = fp.dialogs.boxes.size() == 1 &&
                                fp.dialogs.boxes[0].title == failureTitle &&
                                fp.dialogs.boxes[0].text == failureText;
            // Stops at the first type that did not show the failure box.
            if (!failed) return 1 + pattern;
        }
        return 0;
    });
    if (result == test::cannotMount) GTEST_SKIP() << "cannot mount the folder read-only";
    EXPECT_EQ(result, 0) << "1: BMP, 2: JPEG, 3: VCD, 4: CSV not reported as failed";
    EXPECT_EQ(test::readBytes(dir.file("strips.bmp")), earlierBmp);
    EXPECT_EQ(test::readBytes(dir.file("strips.jpg")), earlierJpg);
    EXPECT_EQ(test::readBytes(dir.file("strips.vcd")), earlierVcd);
    // No CSV and no other file came into being.
    EXPECT_EQ(dir.names(), (std::vector<std::string>{"strips.bmp", "strips.jpg", "strips.vcd"}));
}

TEST_F(SaveTest, AWriteProtectedFileIsNotReplaced) {
    drawCycles(2);
    // The folder may be written by anyone, the file by no one.
    ::chmod(dir.path().c_str(), 0777);
    const std::vector<std::uint8_t> earlier(1000, 6);
    for (int pattern : {0, 1}) {
        const std::string file = dir.file(pattern ? "kept.jpg" : "kept.bmp");
        test::writeBytes(file, earlier);
        ::chmod(file.c_str(), 0444);
        // The check runs as another user, so the file's 0444 mode denies the write. With the
        // folder writable by all, only the file's own mode stands in the way.
        const int result = test::runWithoutPrivileges([&] {
            save(dir.file("kept"), pattern);
            const bool failed = fp.dialogs.boxes.size() == 1 &&
                                fp.dialogs.boxes[0].title == failureTitle &&
                                fp.dialogs.boxes[0].text == failureText;
            return failed ? 0 : 1;
        });
        if (result == test::cannotDropPrivileges) GTEST_SKIP() << "cannot become another user";
        EXPECT_EQ(result, 0) << "pattern " << pattern << ": the failure message";
        // The protected file keeps its old bytes.
        EXPECT_EQ(test::readBytes(file), earlier) << "pattern " << pattern;
    }
    // Both protected files remain and nothing new appeared.
    EXPECT_EQ(dir.names(), (std::vector<std::string>{"kept.bmp", "kept.jpg"}));
}

TEST_F(SaveTest, AWriteFailingPartWayKeepsTheEarlierSaveAndReportsFailure) {
    drawCycles(4);
    for (int pattern : {0, 1}) {
        const std::string file = dir.file(pattern ? "strips.jpg" : "strips.bmp");
        const std::vector<std::uint8_t> earlier(2000, 5);
        test::writeBytes(file, earlier);
        // With files limited to 4096 bytes the save cannot be completed, so the write breaks off
        // part way.
        const int result = test::runWithFileSizeLimit(4096, [&] {
            save(dir.file("strips"), pattern);
            const bool failed = fp.dialogs.boxes.size() == 1 &&
                                fp.dialogs.boxes[0].title == failureTitle &&
                                fp.dialogs.boxes[0].text == failureText;
            return failed ? 0 : 1;
        });
        EXPECT_EQ(result, 0) << "pattern " << pattern << ": the failure message";
        // The earlier 2000 bytes survive unchanged.
        EXPECT_EQ(test::readBytes(file), earlier) << "pattern " << pattern;
    }
    // No partial file under another name is left.
    EXPECT_EQ(dir.names(), (std::vector<std::string>{"strips.bmp", "strips.jpg"}));
}

TEST_F(SaveTest, SavingThroughALinkWritesTheFileItPointsTo) {
    drawCycles(1);
    test::writeBytes(dir.file("real.bmp"), {1, 2, 3});
    // link.bmp points at real.bmp by a relative name.
    ASSERT_EQ(::symlink("real.bmp", dir.file("link.bmp").c_str()), 0);
    save(dir.file("link"), 0);
    EXPECT_TRUE(fp.dialogs.boxes.size() == 1 && fp.dialogs.boxes[0].title == "Erfolg !");
    struct stat st {};
    ASSERT_EQ(::lstat(dir.file("link.bmp").c_str(), &st), 0);
    // The link must still be a link after the save.
    EXPECT_TRUE(S_ISLNK(st.st_mode)) << "the link was replaced by a file";
    // The full picture went into the file the link points to.
    EXPECT_EQ(test::readBytes(dir.file("real.bmp")).size(), 6720054u);
}

TEST_F(SaveTest, ASaveKilledBeforeItEndsLeavesNothingBehind) {
    drawCycles(3);
    const std::vector<std::uint8_t> earlier(1500, 7);
    test::writeBytes(dir.file("strips.bmp"), earlier);
    struct Case {
        std::string name;
        int pattern;
    };
    // Over an earlier save and as a new file, in both formats. The kernel
    // ends the program when the whole picture is written and is being put on
    // disk, the longest step of a save.
    for (const Case &c : {Case{"strips", 0}, Case{"strips", 1}, Case{"new", 0}}) {
        SCOPED_TRACE(c.name + (c.pattern ? ".jpg" : ".bmp"));
        // The save is killed while the written picture is being synced. The result tells whether
        // that happened or whether filters are unavailable.
        const int result = test::runKilledAtSync([&] {
            save(dir.file(c.name), c.pattern);
            return 0;
        });
        if (result == test::cannotFilter) GTEST_SKIP() << "no system-call filters here";
        ASSERT_EQ(result, test::killedAtSync) << "the save was not under way when killed";
        // Neither a half-written file nor a hidden one is left, and no new.bmp appears.
        EXPECT_EQ(dir.names(), std::vector<std::string>{"strips.bmp"}) << "left behind";
        // The earlier save is untouched even when the save replacing it was killed.
        EXPECT_EQ(test::readBytes(dir.file("strips.bmp")), earlier);
    }
    // Not killed, the same save goes through.
    save(dir.file("strips"), 1);
    EXPECT_EQ(dir.names(), (std::vector<std::string>{"strips.bmp", "strips.jpg"}));
}

// Where unnamed files cannot be made, the new file has a hidden name while it
// is written; a save that ends, well or not, still leaves only what it should.
TEST_F(SaveTest, WithoutUnnamedFilesSavingKeepsItsGuarantees) {
    drawCycles(2);
    const std::vector<std::uint8_t> earlier(2000, 5);
    test::writeBytes(dir.file("kept.bmp"), earlier);
    test::writeBytes(dir.file("real.bmp"), {1, 2, 3});
    ASSERT_EQ(::symlink("real.bmp", dir.file("link.bmp").c_str()), 0);
    // True for exactly one success box; it also clears the boxes for the next save.
    const auto succeeded = [&] {
        const bool ok = fp.dialogs.boxes.size() == 1 && fp.dialogs.boxes[0].title == "Erfolg !";
        fp.dialogs.boxes.clear();
        return ok;
    };
    const int result = test::runWithoutUnnamedFiles([&] {
        // If an unnamed file can still be opened in the folder, the filter did not take effect and
        // the test is void.
        if (::open(dir.path().c_str(), O_TMPFILE | O_WRONLY, 0600) >= 0) return 10;
        save(dir.file("plain"), 0);
        if (!succeeded()) return 1;
        save(dir.file("link"), 0);
        if (!succeeded()) return 2;
        // Part way through the file system is full.
        std::signal(SIGXFSZ, SIG_IGN);
        // 4096 bytes is far below the 6,720,054 bytes of the BMP.
        const rlimit limit{4096, 4096};
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) return 11;
        save(dir.file("kept"), 0);
        // A save that cut off at the limit must not be reported as successful.
        if (succeeded()) return 3;
        return 0;
    });
    if (result == test::cannotFilter) GTEST_SKIP() << "no system-call filters here";
    ASSERT_NE(result, 10) << "unnamed files could still be made";
    EXPECT_EQ(result, 0) << "1: plain save, 2: save through a link failed, 3: failure unseen";
    EXPECT_EQ(test::readBytes(dir.file("plain.bmp")).size(), 6720054u);
    EXPECT_EQ(test::readBytes(dir.file("real.bmp")).size(), 6720054u);
    // The failed save left the earlier kept.bmp as it was.
    EXPECT_EQ(test::readBytes(dir.file("kept.bmp")), earlier);
    // No hidden name from the writes remains, and link.bmp still sits beside real.bmp.
    EXPECT_EQ(dir.names(),
              (std::vector<std::string>{"kept.bmp", "link.bmp", "plain.bmp", "real.bmp"}));
}

// A store that cannot make the export picture, as when memory runs out.
class NoExportPicture : public MemoryPictureStore {
public:
    // Only the export picture's creation fails; every other picture comes from the memory store.
    Picture *create(int number, int w, int h) override {
        return number == pic::exportImage ? nullptr : MemoryPictureStore::create(number, w, h);
    }
};

TEST_F(SaveTest, WithoutTheExportPictureTheDialogStillOpensAndTheSaveFails) {
    NoExportPicture store;
    // The fixture's fakes, with this store in place of the picture store.
    Platform platform{fp.controls, store,    fp.events, fp.dialogs,
                      fp.sound,    fp.lines, fp.clock,  fp.system};
    Session session{platform, fp.record, fp.history, "", dir.path() + "/", fp.display};
    fp.dialogs.saveAnswers.push_back({dir.file("strips"), 0});
    // The dialog still opens and is answered, then the save ends in the failure box without
    // writing any file.
    saveStrips(session.platform, session.record, session.recording, session.startDirectory);
    EXPECT_EQ(fp.dialogs.saves.size(), 1u);
    ASSERT_EQ(fp.dialogs.boxes.size(), 1u);
    EXPECT_EQ(fp.dialogs.boxes[0].title, failureTitle);
    EXPECT_TRUE(dir.names().empty());
}

}  // namespace
}  // namespace kvl
