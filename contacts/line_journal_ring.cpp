// SPDX-License-Identifier: GPL-3.0-or-later
// Korvalin dial tester - the journal of line changes: a ring one thread writes and others read
// without locks.
#include "contacts/line_journal_ring.h"

#include <cstdlib>
#include <ctime>
#include <new>

#include <sys/mman.h>

namespace kvl {

namespace {

constexpr unsigned tagShift = 4;
constexpr std::uint64_t levelMask = dcdLevelBit | dsrLevelBit | riLevelBit;
constexpr std::uint64_t writingFlag = 1u << 3;

constexpr std::uint64_t tagOf(std::uint64_t index) {
    return (index + 1) << tagShift;
}

}  // namespace

LineJournalRing::LineJournalRing(unsigned capacityLog2, NowUs now)
    : m_mask((std::uint64_t{1} << capacityLog2) - 1), m_now(now) {
    // Straight from the system rather than from calloc: fresh pages are
    // zeroed by the kernel only once they are written, and cost nothing
    // before. calloc gives such pages only while it maps large blocks on
    // its own; once one was freed it serves the next from its heap, which it
    // must clear byte by byte - 16 MiB, tens of milliseconds on the thread
    // that opens the port.
    void *block =
        ::mmap(nullptr, bytes(), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (block == MAP_FAILED) throw std::bad_alloc();
    m_slots = static_cast<Slot *>(block);
}

LineJournalRing::~LineJournalRing() {
    ::munmap(m_slots, bytes());
}

void LineJournalRing::append(const LineChange &change) {
    const std::uint64_t index = m_written.load(std::memory_order_relaxed);
    Slot &slot = m_slots[index & m_mask];
    // Seqlock order: mark the slot as being written before the time
    // changes, and give it its final tag only after.
    slot.tag.store(tagOf(index) | writingFlag, std::memory_order_relaxed);
    std::atomic_thread_fence(std::memory_order_release);
    slot.atUs.store(change.atUs, std::memory_order_relaxed);
    slot.tag.store(tagOf(index) | (change.levels & levelMask), std::memory_order_release);
    m_latestLevels.store(static_cast<int>(change.levels & levelMask), std::memory_order_relaxed);
    m_written.store(index + 1, std::memory_order_release);
}

void LineJournalRing::confirm(std::int64_t usUntil) {
    // Released after the entries it covers: a reader that sees this instant
    // also sees them (mark() loads it first).
    m_completeUntilUs.store(usUntil, std::memory_order_release);
}

void LineJournalRing::queryBegins(std::int64_t atUs) {
    m_queryStartedUs.store(atUs, std::memory_order_release);
}

void LineJournalRing::queryEnds() {
    m_queryStartedUs.store(0, std::memory_order_release);
}

void LineJournalRing::setNotAnswering() {
    m_notAnswering.store(true, std::memory_order_release);
}

bool LineJournalRing::answering() const {
    if (m_notAnswering.load(std::memory_order_acquire)) return false;
    const std::int64_t started = m_queryStartedUs.load(std::memory_order_acquire);
    if (started != 0 && m_now() - started > std::chrono::microseconds(answerBound).count()) {
        m_notAnswering.store(true, std::memory_order_release);
        return false;
    }
    return true;
}

JournalMark LineJournalRing::mark() const {
    JournalMark m;
    m.completeUntilUs = m_completeUntilUs.load(std::memory_order_acquire);
    m.written = m_written.load(std::memory_order_acquire);
    m.answering = answering();
    return m;
}

bool LineJournalRing::entry(std::uint64_t index, LineChange &out) const {
    if (index >= m_written.load(std::memory_order_acquire)) return false;
    const Slot &slot = m_slots[index & m_mask];
    const std::uint64_t before = slot.tag.load(std::memory_order_acquire);
    if ((before & ~(levelMask | writingFlag)) != tagOf(index) || (before & writingFlag) != 0) {
        return false;
    }
    const std::int64_t atUs = slot.atUs.load(std::memory_order_relaxed);
    std::atomic_thread_fence(std::memory_order_acquire);
    if (slot.tag.load(std::memory_order_relaxed) != before) return false;
    out.atUs = atUs;
    out.levels = static_cast<unsigned>(before & levelMask);
    return true;
}

int LineJournalRing::latestLevels() const {
    if (!answering() || m_written.load(std::memory_order_acquire) == 0) return -1;
    return m_latestLevels.load(std::memory_order_acquire);
}

}  // namespace kvl
