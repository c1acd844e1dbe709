// SPDX-License-Identifier: GPL-3.0-or-later
// Korvalin dial tester tests - scripted fakes of every platform facility.
#pragma once

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/draw_strip.h"
#include "app/window_measurement_display.h"
#include "measure/session.h"
#include "platform/line_journal.h"
#include "platform/platform.h"

namespace kvl::test {

// A clock that moves only when told to, or when the code under test sleeps,
// waits for an event or beeps.
class FakeClock : public Clock {
public:
    std::int32_t tick() override { return now(); }
    std::int64_t monotonicUs() override { return m_us; }
    void sleepMs(int ms) override {
        sleeps.push_back(ms);
        advance(ms);
    }
    LocalDateTime localDateTime() override { return dateTime; }

    void advance(int ms) { m_us += static_cast<std::int64_t>(ms) * 1000; }
    // The tick becomes `now`, at the start of that millisecond.
    void set(std::int32_t now) {
        m_us = static_cast<std::int64_t>(static_cast<std::uint32_t>(now)) * 1000;
    }
    std::int32_t now() const {
        return static_cast<std::int32_t>(static_cast<std::uint32_t>(m_us / 1000));
    }
    std::int64_t us() const { return m_us; }
    void setUs(std::int64_t us) { m_us = us; }

    std::vector<int> sleeps;
    LocalDateTime dateTime{2026, 12, 11, 9, 5, 7};

private:
    std::int64_t m_us = 100000 * std::int64_t{1000};
};

// Controls as plain records: what the code under test set is what a test reads.
class FakeControls : public Controls {
public:
    struct Control {
        std::string kind;  // "window", "label", "button", "toggle", "trackbar", "image",
                           // "list", "scroll"
        Rect rect;
        std::string text;
        std::string toolTip;
        std::optional<Rgb> front;
        std::optional<Rgb> back;
        bool visible = true;
        bool enabled = true;
        int state = 0;
        int minimum = 0;
        int maximum = 0;
        int picture = -1;
        int parent = 0;
        int innerWidth = 0;
        int innerHeight = 0;
        int scrollStep = 0;
        int scrollPosition = 0;
        int repaints = 0;
        std::vector<std::pair<std::string, int>> columns;
        std::vector<std::vector<std::string>> rows;
    };

    void createWindow(int w, int h, const std::string &title, int icon) override;
    void createLabel(int id, Rect r, const std::string &text, std::optional<Rgb> front,
                     std::optional<Rgb> back) override;
    void createButton(int id, Rect r, const std::string &text) override;
    void createToggle(int id, Rect r, const std::string &text) override;
    void createTrackBar(int id, Rect r, int minimum, int maximum, int value) override;
    void createImageView(int id, Rect r, int pictureNumber, int parent) override;
    void createList(int id, Rect r, Rgb front, Rgb back) override;
    void addListColumn(int id, const std::string &title, int width) override;
    void createScrollArea(int id, Rect r, int innerWidth, int innerHeight, int step) override;
    void setToolTip(int id, const std::string &text) override;
    void showWindow() override { windowShown = true; }
    void destroyAll() override {
        destroyed = true;
        controls.clear();
    }

    void setVisible(int id, bool visible) override;
    void setEnabled(int id, bool enabled) override;
    void setText(int id, const std::string &text) override;
    std::string text(int id) const override;
    void setState(int id, int state) override;
    int state(int id) const override;
    void setPicture(int viewId, int pictureNumber) override;
    void repaintNow(int id) override;
    void setScrollInnerWidth(int id, int width) override;
    void setScrollPosition(int id, int x) override;
    void addListRow(int id, const std::vector<std::string> &cells) override;

    // What a test reads back; the program itself never asks. Unknown numbers
    // read as hidden, disabled, no picture and 0.
    bool isVisible(int id) const;
    bool isEnabled(int id) const;
    int picture(int viewId) const;
    int scrollInnerWidth(int id) const;
    int scrollPosition(int id) const;
    int listRowCount(int id) const;
    int listColumnCount(int id) const;

    // The control, created on first use so that logic tests need no window.
    Control &at(int id) { return controls[id]; }
    bool exists(int id) const { return controls.count(id) != 0; }

    std::map<int, Control> controls;
    std::vector<int> creationOrder;
    // Every setPicture call in order: (view, picture).
    std::vector<std::pair<int, int>> pictureLog;
    bool windowShown = false;
    bool destroyed = false;
    // Called whenever a control's state is set (e.g. to watch the toggle).
    std::function<void(int id, int state)> onStateSet;

private:
    const Control *get(int id) const;
    Control &make(int id, const std::string &kind, Rect r);
};

// Events scheduled at fake-clock times. waitEvent(maxMs) delivers the first
// due event, or lets maxMs pass on the clock and delivers what fell due then.
class FakeEvents : public EventSource {
public:
    explicit FakeEvents(FakeClock &clock) : m_clock(clock) {}

    WindowEvent waitEvent() override;
    WindowEvent waitEvent(int maxMs) override;

    // An event that becomes due at the given tick (absolute fake time).
    void at(std::int32_t tick, WindowEvent event);
    // An event due now (the next wait returns it).
    void push(WindowEvent event) { at(m_clock.now(), event); }
    void pushControl(int control) { push({WindowEvent::Kind::Control, control}); }

    // Called before each wait returns; a test can act on the window in it.
    std::function<void(const WindowEvent &)> beforeDelivery;
    // When above 0, a wait ends after at most this many ms even if it may
    // last longer, with nothing of interest: as when the window wakes for
    // its own repaints and timers. A test sees the record at every such wake.
    int wakeEveryMs = 0;
    int waits = 0;
    std::vector<int> waitLimits;  // -1 for waits without a limit

private:
    FakeClock &m_clock;
    std::multimap<std::int32_t, WindowEvent> m_scheduled;
};

// What printPage asked of the print job and its page, in order.
struct PrintLog {
    struct DrawnPicture {
        const Picture *picture = nullptr;
        int x = 0, y = 0, width = 0, height = 0;
    };
    // A text with the font and colours that were selected when it was drawn.
    struct DrawnText {
        int x = 0, y = 0;
        std::string text;
        TextFont font = TextFont::Surface;
        std::optional<Rgb> colour;
        std::optional<Rgb> background;
    };
    // "start <name>", "beginDrawing", "picture", "font", "background",
    // "colour", "text", "endDrawing", "endPageAndJob"
    std::vector<std::string> steps;
    std::vector<DrawnPicture> pictures;
    std::vector<DrawnText> texts;
    // What the job answers.
    bool startSucceeds = true;
    bool drawingStarts = true;
    // The printer system takes the finished job.
    bool jobSucceeds = true;
};

// A print job that writes everything into a log owned by the test.
class FakePrintJob : public PrintJob, private PageSurface {
public:
    explicit FakePrintJob(PrintLog &log) : m_log(log) {}
    bool start(const std::string &jobName) override;
    PageSurface *beginDrawing() override;
    void endDrawing() override { m_log.steps.push_back("endDrawing"); }
    bool endPageAndJob() override {
        m_log.steps.push_back("endPageAndJob");
        return m_log.jobSucceeds;
    }

private:
    void drawPictureScaled(const Picture &picture, int x, int y, int w, int h) override;
    void selectFont(TextFont font) override;
    void setTextBackground(Rgb colour) override;
    void setTextColour(Rgb colour) override;
    void text(int x, int y, const std::string &utf8) override;

    PrintLog &m_log;
    TextFont m_font = TextFont::Surface;
    std::optional<Rgb> m_colour;
    std::optional<Rgb> m_background;
};

// What the protocol window was shown and what the user does in it.
struct ProtocolLog {
    // Every sheet shown, in order.
    std::vector<ProtocolSheet> sheets;
    // The user's commands, one per sheet shown; an exhausted script closes
    // the window and records the overrun.
    std::deque<ProtocolChoice> choices;
    int overruns = 0;
    int closes = 0;
    // Called while a sheet is shown, as if the user looked at the screen then.
    std::function<void(const ProtocolSheet &)> onShow;
};

class FakeProtocolWindow : public ProtocolWindow {
public:
    explicit FakeProtocolWindow(ProtocolLog &log) : m_log(log) {}
    ProtocolChoice show(const ProtocolSheet &sheet) override;
    void close() override { m_log.closes++; }

private:
    ProtocolLog &m_log;
};

class FakeDialogs : public Dialogs {
public:
    struct Box {
        std::string title;
        std::string text;
    };
    struct Input {
        std::string title;
        std::string prompt;
        std::string defaultText;
    };
    struct Save {
        std::string title;
        std::string defaultPath;
        std::vector<FilePattern> patterns;
        int preselected = -1;
    };

    void messageBox(const std::string &title, const std::string &text) override;
    bool questionBox(const std::string &title, const std::string &text) override;
    std::string inputBox(const std::string &title, const std::string &prompt,
                         const std::string &defaultText) override;
    SaveChoice saveDialog(const std::string &title, const std::string &defaultPath,
                          const std::vector<FilePattern> &patterns, int preselected) override;
    std::unique_ptr<PrintJob> printDialog() override;
    std::unique_ptr<ProtocolWindow> protocolWindow() override;
    // The real PDF job (Qt's PDF writer into memory) unless pdfAnswer is set.
    std::unique_ptr<PdfJob> pdfJob() override;

    std::vector<Box> boxes;
    std::vector<Input> inputs;
    std::vector<Save> saves;
    int printDialogs = 0;

    // Answers of the input box in order; an exhausted script fails the test
    // (it returns "" and records the overrun).
    std::deque<std::string> inputAnswers;
    int inputOverruns = 0;
    std::deque<SaveChoice> saveAnswers;
    // Yes/no questions asked, and the answers in order; an exhausted script
    // answers "Nein" and counts the overrun.
    std::vector<Box> questions;
    std::deque<bool> questionAnswers;
    int questionOverruns = 0;
    // Supplies the print job of the dialog; unset means cancelled.
    std::function<std::unique_ptr<PrintJob>()> printAnswer;
    ProtocolLog protocol;
    int protocolWindows = 0;
    std::function<std::unique_ptr<PdfJob>()> pdfAnswer;
    // Called inside a message box, as if the user looked at the screen then.
    std::function<void(const Box &)> onMessageBox;
};

class FakeSound : public Sound {
public:
    explicit FakeSound(FakeClock *clock = nullptr) : m_clock(clock) {}
    bool initialise() override { return works; }
    void loadClip(int number, std::vector<std::uint8_t> wav) override {
        clips[number] = std::move(wav);
        loadOrder.push_back(number);
    }
    void playClip(int number) override { played.push_back(number); }
    // Holds the caller: moves the fake clock by the duration.
    void beep(int frequencyHz, int durationMs) override {
        if (onBeep) onBeep();
        beeps.push_back({frequencyHz, durationMs});
        if (m_clock) m_clock->advance(durationMs);
    }
    void shutdown() override { shutDownCalls++; }

    bool works = true;
    std::map<int, std::vector<std::uint8_t>> clips;
    std::vector<int> loadOrder;
    std::vector<int> played;
    std::vector<std::pair<int, int>> beeps;
    int shutDownCalls = 0;
    // Called as a beep begins to hold the caller.
    std::function<void()> onBeep;

private:
    FakeClock *m_clock;
};

// Lines whose levels a function of the fake time gives (a simulated dial, or
// a test's own script). Ports in `usable` open; RTS must be on for a level.
//
// With a clock, an open port also keeps a journal of the changes, as the
// real contact lines do. It is written lazily whenever it is looked at: the
// level function is looked at at the start of every millisecond and at every
// instant of `changeHintsUs` since the last look (the clock is set there
// for the moment), and a change of the levels becomes an entry. The journal
// is complete up to the clock's present instant.
class FakeLines : public ContactLines, private LineJournal {
public:
    explicit FakeLines(FakeClock *clock = nullptr) : m_clock(clock) {}

    bool openContactPort(const std::string &name) override;
    void setRts(bool on) override;
    int readLine(ModemLine line) override;
    void closeContactPort() override;
    const LineJournal *journal() const override;
    PortRefusal lastOpenFailure() const override { return m_lastFailure; }
    AdapterIdentity adapterIdentity(const std::string &name) const override;
    LineTiming lineTiming(const std::string &name) const override;

    std::set<std::string> usable;
    // Why a port that is not usable is refused; one not listed here has no
    // device (Reason::Missing).
    std::map<std::string, PortRefusal> refusals;
    std::map<std::string, AdapterIdentity> identities;
    std::map<std::string, LineTiming> timings;
    std::vector<std::string> openAttempts;
    std::string openPort;
    int closes = 0;
    bool rts = false;
    std::vector<bool> rtsCalls;
    std::map<ModemLine, int> reads;
    // Level of a line at the present moment; default: all open.
    std::function<int(ModemLine)> level;

    // False: a port whose driver keeps no journal.
    bool keepsJournal = true;
    // Instants (us, ascending) at which the levels may change between two
    // millisecond starts: the exact edges of a simulated dial.
    std::vector<std::int64_t> changeHintsUs;
    // Entries the ring holds; 0 for room without end.
    std::uint64_t journalCapacity = 0;
    // From this instant on the port does not answer (adapter pulled out):
    // every read gives 0, the journal ends just before it and says so.
    std::optional<std::int64_t> unansweredFromUs;
    // Looks at the journal (marks taken).
    mutable int journalLooks = 0;
    // Every entry written since the port was opened.
    const std::vector<LineChange> &journalEntries() const { return m_entries; }

private:
    JournalMark mark() const override;
    bool entry(std::uint64_t index, LineChange &out) const override;
    bool answeringAt(std::int64_t us) const { return !unansweredFromUs || us < *unansweredFromUs; }
    unsigned levelsAt(std::int64_t us);
    void journalUpTo(std::int64_t us);

    FakeClock *m_clock;
    PortRefusal m_lastFailure;
    std::vector<LineChange> m_entries;
    // Instants up to this one are in the journal.
    std::int64_t m_journalledUntilUs = 0;
};

class FakeSystem : public System {
public:
    bool acquireSingleInstance(const std::string &name) override {
        guardNames.push_back(name);
        return firstInstance;
    }
    std::string currentDirectory() override { return directory; }
    char pathSeparator() const override { return '/'; }

    bool firstInstance = true;
    std::string directory = "/home/user/dials";
    std::vector<std::string> guardNames;
};

// Every fake wired together, with the two records, as the code under test sees them.
struct FakePlatform {
    FakeClock clock;
    FakeControls controls;
    MemoryPictureStore pictures;
    FakeEvents events{clock};
    FakeDialogs dialogs;
    FakeSound sound{&clock};
    FakeLines lines{&clock};
    FakeSystem system;
    Platform platform{controls, pictures, events, dialogs, sound, lines, clock, system};
    PulseRecord record;
    CycleHistory history;
    WindowMeasurementDisplay display{controls, dialogs};
    Session session{platform, record, history, "", "/home/user/dials/", display};
};

}  // namespace kvl::test
