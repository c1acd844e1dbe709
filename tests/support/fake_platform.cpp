// SPDX-License-Identifier: GPL-3.0-or-later
// Korvalin dial tester tests - scripted fakes of every platform facility.
#include "tests/support/fake_platform.h"

#include <algorithm>

#include "platform/qt/qt_pdf_job.h"

namespace kvl::test {

// The map entry is created or reused, so making an id twice resets kind and rect but keeps text
// and other fields, and lists the id twice in creationOrder; the window uses id -1.
FakeControls::Control &FakeControls::make(int id, const std::string &kind, Rect r) {
    Control &c = controls[id];
    c.kind = kind;
    c.rect = r;
    creationOrder.push_back(id);
    return c;
}

// Readers go through this so asking about an unknown id gives a default (false, empty, 0, -1 for a
// picture) without creating it, while setters use operator[] and create a bare control with an
// empty kind.
const FakeControls::Control *FakeControls::get(int id) const {
    auto it = controls.find(id);
    return it == controls.end() ? nullptr : &it->second;
}

void FakeControls::createWindow(int w, int h, const std::string &title, int icon) {
    Control &c = make(-1, "window", Rect{0, 0, w, h});
    c.text = title;
    c.picture = icon;
}

void FakeControls::createLabel(int id, Rect r, const std::string &text, std::optional<Rgb> front,
                               std::optional<Rgb> back) {
    Control &c = make(id, "label", r);
    c.text = text;
    c.front = front;
    c.back = back;
}

void FakeControls::createButton(int id, Rect r, const std::string &text) {
    make(id, "button", r).text = text;
}

void FakeControls::createToggle(int id, Rect r, const std::string &text) {
    make(id, "toggle", r).text = text;
}

void FakeControls::createTrackBar(int id, Rect r, int minimum, int maximum, int value) {
    Control &c = make(id, "trackbar", r);
    c.minimum = minimum;
    c.maximum = maximum;
    c.state = value;
}

void FakeControls::createImageView(int id, Rect r, int pictureNumber, int parent) {
    Control &c = make(id, "image", r);
    c.picture = pictureNumber;
    c.parent = parent;
}

void FakeControls::createList(int id, Rect r, Rgb front, Rgb back) {
    Control &c = make(id, "list", r);
    c.front = front;
    c.back = back;
}

void FakeControls::addListColumn(int id, const std::string &title, int width) {
    controls[id].columns.emplace_back(title, width);
}

void FakeControls::createScrollArea(int id, Rect r, int innerWidth, int innerHeight, int step) {
    Control &c = make(id, "scroll", r);
    c.innerWidth = innerWidth;
    c.innerHeight = innerHeight;
    c.scrollStep = step;
}

void FakeControls::setToolTip(int id, const std::string &text) {
    controls[id].toolTip = text;
}
void FakeControls::setVisible(int id, bool visible) {
    controls[id].visible = visible;
}
bool FakeControls::isVisible(int id) const {
    const Control *c = get(id);
    return c && c->visible;
}
void FakeControls::setEnabled(int id, bool enabled) {
    controls[id].enabled = enabled;
}
bool FakeControls::isEnabled(int id) const {
    const Control *c = get(id);
    return c && c->enabled;
}
void FakeControls::setText(int id, const std::string &text) {
    controls[id].text = text;
}
std::string FakeControls::text(int id) const {
    const Control *c = get(id);
    return c ? c->text : std::string();
}
// The callback runs after the new state is stored, so it sees the value just set.
void FakeControls::setState(int id, int state) {
    controls[id].state = state;
    if (onStateSet) onStateSet(id, state);
}
int FakeControls::state(int id) const {
    const Control *c = get(id);
    return c ? c->state : 0;
}
// Every call is logged, also one that sets the picture a view already shows.
void FakeControls::setPicture(int viewId, int pictureNumber) {
    controls[viewId].picture = pictureNumber;
    pictureLog.emplace_back(viewId, pictureNumber);
}
int FakeControls::picture(int viewId) const {
    const Control *c = get(viewId);
    return c ? c->picture : -1;
}
void FakeControls::repaintNow(int id) {
    controls[id].repaints++;
}
void FakeControls::setScrollInnerWidth(int id, int width) {
    controls[id].innerWidth = width;
}
int FakeControls::scrollInnerWidth(int id) const {
    const Control *c = get(id);
    return c ? c->innerWidth : 0;
}
void FakeControls::setScrollPosition(int id, int x) {
    controls[id].scrollPosition = x;
}
int FakeControls::scrollPosition(int id) const {
    const Control *c = get(id);
    return c ? c->scrollPosition : 0;
}
void FakeControls::addListRow(int id, const std::vector<std::string> &cells) {
    controls[id].rows.push_back(cells);
}
int FakeControls::listRowCount(int id) const {
    const Control *c = get(id);
    return c ? static_cast<int>(c->rows.size()) : 0;
}
int FakeControls::listColumnCount(int id) const {
    const Control *c = get(id);
    return c ? static_cast<int>(c->columns.size()) : 0;
}
void FakeEvents::at(std::int32_t tick, WindowEvent event) {
    m_scheduled.emplace(tick, event);
}

// An unlimited wait is logged as -1. The clock only moves forward: an event scheduled before the
// present is delivered at once with the clock unchanged.
WindowEvent FakeEvents::waitEvent() {
    waits++;
    waitLimits.push_back(-1);
    WindowEvent e;
    if (!m_scheduled.empty()) {
        auto it = m_scheduled.begin();
        if (tickDiff(it->first, m_clock.now()) > 0) m_clock.set(it->first);
        e = it->second;
        m_scheduled.erase(it);
    } else {
        // Nothing is scripted any more: behave as a close request so that a
        // test of the event loop cannot hang.
        e.kind = WindowEvent::Kind::Close;
    }
    if (beforeDelivery) beforeDelivery(e);
    return e;
}

WindowEvent FakeEvents::waitEvent(int maxMs) {
    waits++;
    waitLimits.push_back(maxMs);
    WindowEvent e;
    // Added without signed overflow: the fake clock may be set just before the wrap.
    const int ms = wakeEveryMs > 0 && wakeEveryMs < maxMs ? wakeEveryMs : maxMs;
    const std::int32_t deadline = static_cast<std::int32_t>(
        static_cast<std::uint32_t>(m_clock.now()) + static_cast<std::uint32_t>(ms));
    // Continuing the example: an event at 110 is delivered with the clock set to 110; one at 130
    // stays scheduled and the clock moves to 120, returning a default-constructed event as the
    // timeout.
    if (!m_scheduled.empty() && tickDiff(m_scheduled.begin()->first, deadline) <= 0) {
        auto it = m_scheduled.begin();
        if (tickDiff(it->first, m_clock.now()) > 0) m_clock.set(it->first);
        e = it->second;
        m_scheduled.erase(it);
    } else {
        m_clock.advance(ms);
    }
    if (beforeDelivery) beforeDelivery(e);
    return e;
}

void FakeDialogs::messageBox(const std::string &title, const std::string &text) {
    boxes.push_back({title, text});
    if (onMessageBox) onMessageBox(boxes.back());
}

// Answers come from the front of questionAnswers; once it is empty each question counts an overrun
// and is answered false.
bool FakeDialogs::questionBox(const std::string &title, const std::string &text) {
    questions.push_back({title, text});
    if (questionAnswers.empty()) {
        questionOverruns++;
        return false;
    }
    const bool answer = questionAnswers.front();
    questionAnswers.pop_front();
    return answer;
}

std::string FakeDialogs::inputBox(const std::string &title, const std::string &prompt,
                                  const std::string &defaultText) {
    inputs.push_back({title, prompt, defaultText});
    if (inputAnswers.empty()) {
        inputOverruns++;
        // A box that insists on an answer would ask forever when a test
        // scripted too few: stop the test program instead of hanging.
        if (inputOverruns > 1000) std::abort();
        return {};
    }
    std::string answer = inputAnswers.front();
    inputAnswers.pop_front();
    return answer;
}

// With no scripted answer the dialog returns a default-constructed choice.
SaveChoice FakeDialogs::saveDialog(const std::string &title, const std::string &defaultPath,
                                   const std::vector<FilePattern> &patterns, int preselected) {
    saves.push_back({title, defaultPath, patterns, preselected});
    if (saveAnswers.empty()) return {};
    SaveChoice c = saveAnswers.front();
    saveAnswers.pop_front();
    return c;
}

bool FakePrintJob::start(const std::string &jobName) {
    m_log.steps.push_back("start " + jobName);
    return m_log.startSucceeds;
}

// The job serves as its own drawing surface; drawingStarts false makes the start of drawing fail.
PageSurface *FakePrintJob::beginDrawing() {
    m_log.steps.push_back("beginDrawing");
    return m_log.drawingStarts ? this : nullptr;
}

void FakePrintJob::drawPictureScaled(const Picture &picture, int x, int y, int w, int h) {
    m_log.steps.push_back("picture");
    m_log.pictures.push_back({&picture, x, y, w, h});
}

void FakePrintJob::selectFont(TextFont font) {
    m_log.steps.push_back("font");
    m_font = font;
}

void FakePrintJob::setTextBackground(Rgb colour) {
    m_log.steps.push_back("background");
    m_background = colour;
}

void FakePrintJob::setTextColour(Rgb colour) {
    m_log.steps.push_back("colour");
    m_colour = colour;
}

// Each text records the font and colours set by the latest earlier calls, so tests can check what
// a line was drawn with.
void FakePrintJob::text(int x, int y, const std::string &utf8) {
    m_log.steps.push_back("text");
    m_log.texts.push_back({x, y, utf8, m_font, m_colour, m_background});
}

std::unique_ptr<PrintJob> FakeDialogs::printDialog() {
    printDialogs++;
    return printAnswer ? printAnswer() : nullptr;
}

// Every window writes to the same protocol log, so a test sees the sheets of all windows shown.
std::unique_ptr<ProtocolWindow> FakeDialogs::protocolWindow() {
    protocolWindows++;
    return std::make_unique<FakeProtocolWindow>(protocol);
}

// Without a scripted factory a real QtPdfJob is made.
std::unique_ptr<PdfJob> FakeDialogs::pdfJob() {
    return pdfAnswer ? pdfAnswer() : std::make_unique<QtPdfJob>();
}

// The sheet is recorded and onShow called before a choice is taken; an empty script counts an
// overrun and answers Close with 0.
ProtocolChoice FakeProtocolWindow::show(const ProtocolSheet &sheet) {
    m_log.sheets.push_back(sheet);
    if (m_log.onShow) m_log.onShow(sheet);
    if (m_log.choices.empty()) {
        m_log.overruns++;
        return {ProtocolCommand::Close, 0};
    }
    const ProtocolChoice choice = m_log.choices.front();
    m_log.choices.pop_front();
    return choice;
}

// m_lastFailure is reset on each attempt. A second open while one is open fails as AlreadyOpen; a
// name not in usable gets its scripted refusal, or Missing when none is scripted.
bool FakeLines::openContactPort(const std::string &name) {
    openAttempts.push_back(name);
    m_lastFailure = PortRefusal{};
    if (!openPort.empty()) {
        m_lastFailure.reason = PortRefusal::Reason::AlreadyOpen;
        return false;
    }
    if (usable.count(name) == 0) {
        const auto refusal = refusals.find(name);
        if (refusal != refusals.end()) {
            m_lastFailure = refusal->second;
        } else {
            m_lastFailure.reason = PortRefusal::Reason::Missing;
        }
        return false;
    }
    openPort = name;
    m_entries.clear();
    // Entry 0, the levels found at the open, is written at the first look.
    if (m_clock) m_journalledUntilUs = m_clock->us() - 1;
    return true;
}

void FakeLines::setRts(bool on) {
    // What happened before with the old RTS level is journalled first; the
    // present instant is looked at again with the new one.
    if (m_clock && !openPort.empty()) {
        journalUpTo(m_clock->us());
        m_journalledUntilUs = m_clock->us() - 1;
    }
    rts = on;
    rtsCalls.push_back(on);
}

// Every read is counted, also those answered 0 because the port is closed, RTS is off, no level
// function is set or the driver is not answering at the clock's time.
int FakeLines::readLine(ModemLine line) {
    reads[line]++;
    if (openPort.empty() || !rts || !level) return 0;
    if (m_clock && !answeringAt(m_clock->us())) return 0;
    return level(line) ? 1 : 0;
}

void FakeLines::closeContactPort() {
    closes++;
    openPort.clear();
    m_entries.clear();
}

AdapterIdentity FakeLines::adapterIdentity(const std::string &name) const {
    const auto identity = identities.find(name);
    return identity == identities.end() ? AdapterIdentity{} : identity->second;
}

LineTiming FakeLines::lineTiming(const std::string &name) const {
    const auto timing = timings.find(name);
    return timing == timings.end() ? LineTiming{} : timing->second;
}

// The journal is offered only with a clock, keepsJournal set and a port open; this object then
// serves as it.
const LineJournal *FakeLines::journal() const {
    if (!m_clock || !keepsJournal || openPort.empty()) return nullptr;
    return this;
}

// The clock is moved to the sampled instant for the level callback, which reads it, and put back
// afterwards; with RTS off every line reads inactive.
unsigned FakeLines::levelsAt(std::int64_t us) {
    if (!rts || !level) return 0;
    const std::int64_t present = m_clock->us();
    m_clock->setUs(us);
    unsigned levels = 0;
    for (ModemLine line : {ModemLine::Dcd, ModemLine::Dsr, ModemLine::Ri})
        if (level(line)) levels |= levelBit(line);
    m_clock->setUs(present);
    return levels;
}

// Samples at each millisecond start and each hinted instant between, appending only when the
// levels change. Example: journalled to 999, us 2500, hints {1200}: samples at 1000, 1200 and
// 2000, then the next would be 3000, so the loop ends and 2500 is marked done. A change away from
// a hint is seen at the next millisecond start.
void FakeLines::journalUpTo(std::int64_t us) {
    if (!answeringAt(us)) us = *unansweredFromUs - 1;
    std::int64_t t = m_journalledUntilUs + 1;
    // lower_bound needs changeHintsUs sorted ascending.
    auto hint = std::lower_bound(changeHintsUs.begin(), changeHintsUs.end(), t);
    while (t <= us) {
        const unsigned levels = levelsAt(t);
        if (m_entries.empty() || m_entries.back().levels != levels)
            m_entries.push_back({t, levels});
        m_journalledUntilUs = t;
        // The next instant to look at: a millisecond start or a hinted edge.
        std::int64_t next = (t / 1000 + 1) * 1000;
        while (hint != changeHintsUs.end() && *hint <= t) ++hint;
        if (hint != changeHintsUs.end() && *hint < next) next = *hint;
        t = next;
    }
    if (m_journalledUntilUs < us) m_journalledUntilUs = us;
}

// const for the reader but brings the journal up to date first through const_cast. When the driver
// is not answering, the entries are complete only up to the instant before it stopped.
JournalMark FakeLines::mark() const {
    journalLooks++;
    auto &self = const_cast<FakeLines &>(*this);
    const std::int64_t now = m_clock->us();
    self.journalUpTo(now);
    JournalMark m;
    m.written = m_entries.size();
    m.answering = answeringAt(now);
    m.completeUntilUs = m.answering ? now : *unansweredFromUs - 1;
    return m;
}

bool FakeLines::entry(std::uint64_t index, LineChange &out) const {
    const std::uint64_t written = m_entries.size();
    if (index >= written) return false;
    // With a nonzero capacity only the latest entries stay readable: 10 written and capacity 4
    // allow indexes 6 to 9, and index 5 gives 10 - 5 = 5 > 4, so false.
    if (journalCapacity != 0 && written - index > journalCapacity) return false;
    out = m_entries[index];
    return true;
}

}  // namespace kvl::test
