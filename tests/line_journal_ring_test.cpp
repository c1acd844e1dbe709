// SPDX-License-Identifier: GPL-3.0-or-later
// Korvalin dial tester tests - the lock-free ring of line changes.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "contacts/line_journal_ring.h"

namespace kvl {
namespace {

LineChange changeFor(std::uint64_t index) {
    // Time and levels both derived from the index: a torn copy (time of one
    // entry, levels of another) cannot pass for a whole one.
    return {static_cast<std::int64_t>(index * 977 + 13), static_cast<unsigned>((index * 5) & 7)};
}

void expectEntry(const LineJournal &journal, std::uint64_t index) {
    LineChange got;
    ASSERT_TRUE(journal.entry(index, got)) << index;
    EXPECT_EQ(got.atUs, changeFor(index).atUs) << index;
    EXPECT_EQ(got.levels, changeFor(index).levels) << index;
}

TEST(LineJournalRing, KeepsEntriesInOrderAndMarksHowFarItReaches) {
    LineJournalRing ring(6);
    EXPECT_EQ(ring.capacity(), 64u);
    JournalMark empty = ring.mark();
    EXPECT_EQ(empty.written, 0u);
    EXPECT_TRUE(empty.answering);
    EXPECT_EQ(ring.latestLevels(), -1);
    LineChange out;
    EXPECT_FALSE(ring.entry(0, out));
    for (std::uint64_t i = 0; i < 10; ++i) ring.append(changeFor(i));
    ring.confirm(changeFor(9).atUs + 5);
    const JournalMark mark = ring.mark();
    EXPECT_EQ(mark.written, 10u);
    EXPECT_EQ(mark.completeUntilUs, changeFor(9).atUs + 5);
    for (std::uint64_t i = 0; i < 10; ++i) expectEntry(ring, i);
    EXPECT_FALSE(ring.entry(10, out)) << "not written yet";
    EXPECT_EQ(ring.latestLevels(), static_cast<int>(changeFor(9).levels));
}

TEST(LineJournalRing, WrapsAroundAndRefusesOverwrittenEntries) {
    LineJournalRing ring(4);
    const std::uint64_t total = 16 * 5 + 7;
    for (std::uint64_t i = 0; i < total; ++i) ring.append(changeFor(i));
    LineChange out;
    for (std::uint64_t i = 0; i < total - 16; ++i) {
        EXPECT_FALSE(ring.entry(i, out)) << "entry " << i << " was overwritten";
    }
    for (std::uint64_t i = total - 16; i < total; ++i) expectEntry(ring, i);
}

TEST(LineJournalRing, QueryOverTheBoundMeansNoAnswerForGood) {
    static std::int64_t fakeNow = 0;
    LineJournalRing ring(4, [] { return fakeNow; });
    ring.append({1000, dcdLevelBit});
    const std::int64_t bound = std::chrono::microseconds(LineJournalRing::answerBound).count();
    fakeNow = 5000;
    ring.queryBegins(5000);
    fakeNow = 5000 + bound;
    EXPECT_TRUE(ring.mark().answering) << "at the bound";
    EXPECT_EQ(ring.latestLevels(), static_cast<int>(dcdLevelBit));
    fakeNow = 5000 + bound + 1;
    EXPECT_FALSE(ring.mark().answering) << "past the bound, still hanging";
    EXPECT_EQ(ring.latestLevels(), -1);
    ring.queryEnds();
    EXPECT_FALSE(ring.mark().answering) << "a late answer does not undo it";

    LineJournalRing failed(4, [] { return fakeNow; });
    failed.append({1000, 0});
    failed.setNotAnswering();
    EXPECT_FALSE(failed.mark().answering);
    EXPECT_EQ(failed.latestLevels(), -1);
}

// A reader that the writer laps again and again: every entry it accepts
// must be whole and the one it asked for; overwritten ones are refused.
TEST(LineJournalRing, ReaderNeverGetsATornOrWrongEntryWhileTheWriterLapsIt) {
    LineJournalRing ring(8);
    // The writer goes on until both readers have read plenty while it
    // wrote, however the two threads happen to be scheduled.
    constexpr std::uint64_t enoughReads = 200000;
    constexpr std::uint64_t mostWrites = std::uint64_t{1} << 28;
    std::atomic<int> readersRunning{0};
    std::atomic<bool> done{false};
    std::atomic<std::uint64_t> accepted{0};
    std::atomic<std::uint64_t> refused{0};
    std::atomic<std::uint64_t> wrong{0};
    std::atomic<std::uint64_t> markErrors{0};
    auto reader = [&] {
        readersRunning++;
        std::uint64_t lastWritten = 0;
        std::int64_t lastComplete = 0;
        while (!done.load()) {
            const JournalMark mark = ring.mark();
            if (mark.written < lastWritten || mark.completeUntilUs < lastComplete) markErrors++;
            lastWritten = mark.written;
            lastComplete = mark.completeUntilUs;
            // Every entry the mark claims complete must be written.
            if (mark.written > 0 && mark.completeUntilUs > changeFor(mark.written - 1).atUs) {
                markErrors++;
            }
            // Only entries still in the ring at the mark: a refusal means the
            // writer overtook the reader while it read.
            const std::uint64_t from =
                mark.written > ring.capacity() ? mark.written - ring.capacity() : 0;
            for (std::uint64_t i = from; i < mark.written; i += 7) {
                LineChange got;
                if (!ring.entry(i, got)) {
                    refused++;
                    continue;
                }
                const LineChange want = changeFor(i);
                if (got.atUs != want.atUs || got.levels != want.levels) wrong++;
                accepted++;
            }
        }
    };
    std::thread first(reader);
    std::thread second(reader);
    while (readersRunning.load() < 2) std::this_thread::yield();
    std::uint64_t total = 0;
    while ((accepted.load() < enoughReads || refused.load() < enoughReads) && total < mostWrites) {
        ring.append(changeFor(total));
        ring.confirm(changeFor(total).atUs);
        ++total;
    }
    done = true;
    first.join();
    second.join();
    EXPECT_EQ(wrong.load(), 0u);
    EXPECT_EQ(markErrors.load(), 0u);
    EXPECT_GE(accepted.load(), enoughReads);
    EXPECT_GE(refused.load(), enoughReads)
        << "the readers were never lapped: the test proves nothing";
    for (std::uint64_t i = total - ring.capacity(); i < total; ++i) expectEntry(ring, i);
}

}  // namespace
}  // namespace kvl
