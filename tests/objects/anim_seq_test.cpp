// The sequence player: tick counts, control frames, holds and the built-in tables.
#include "objects/anim_seq.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace {

// Collects what each of n Ticks returns, in call order; each entry is the value after that step,
// not before it.
std::vector<int32_t> Ticks(cAnimSeq& seq, int n) {
    std::vector<int32_t> out;
    for (int i = 0; i < n; ++i) out.push_back(seq.Tick());
    return out;
}

}  // namespace

// Each table entry is {value, ticks, third field}. In the loop case, Value() is 3 at the start,
// the first Tick leaves frame 3 on its second tick, the second moves to 4, and since 4 lasts one
// tick the third wraps back to 3, giving 3 3 4 3 3 4 3.
TEST(AnimSeq, PlaysFramesAndControlCodes) {
    struct Case {
        const char* name;
        AnimSeqTable table;
        uint32_t sequence;
        std::vector<int32_t> expected;  // Value() first, then one entry per Tick
    };
    // In the jump case frame 1 lasts one Tick and the jump costs none, so the first Tick already
    // shows 7 of sequence 1; after its two Ticks the end frame's -4 repeats.
    const Case cases[] = {
        {"loop", {{{3, 2, 0}, {4, 1, 0}, {kAnimCodeLoop, 0, 0}}}, 0, {3, 3, 4, 3, 3, 4, 3}},
        {"hold repeats the last proper frame",
         {{{5, 2, 0}, {6, 2, 0}, {kAnimCodeHold, 0, 0}}},
         0,
         {5, 5, 6, 6, 6, 6, 6}},
        {"jump to another sequence",
         {{{1, 1, 0}, {kAnimCodeJump, 1, 0}}, {{7, 2, 0}, {kAnimCodeEnd, 0, 0}}},
         0,
         {1, 7, 7, -4, -4, -4}},
        {"end stays on the end frame", {{{2, 1, 0}, {kAnimCodeEnd, 0, 0}}}, 0, {2, -4, -4, -4}},
        {"control-only loop stays", {{{kAnimCodeLoop, 0, 0}}}, 0, {-2, -2, -2}},
        {"control-only hold never steps below frame 0", {{{kAnimCodeHold, 0, 0}}}, 0, {-1, -1}},
        {"control-only jump stays", {{{kAnimCodeJump, 0, 0}}}, 0, {-3, -3, -3}},
        {"a frame of 0 ticks lasts one tick",
         {{{8, 0, 0}, {9, 0, 0}, {kAnimCodeLoop, 0, 0}}},
         0,
         {8, 9, 8, 9}},
        {"frames after the first control frame are cut",
         {{{1, 1, 0}, {kAnimCodeLoop, 0, 0}, {9, 1, 0}}},
         0,
         {1, 1, 1, 1}},
        {"a sequence without control frame ends", {{{4, 1, 0}}}, 0, {4, -4, -4}},
        {"an empty sequence is one end frame",
         {{}, {{1, 1, 0}, {kAnimCodeEnd, 0, 0}}},
         0,
         {-4, -4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        cAnimSeq seq;
        seq.Build(&c.table);
        seq.Set(c.sequence, true);
        // The first expected entry is Value() before any Tick, so only size - 1 Ticks are run.
        std::vector<int32_t> got{seq.Value()};
        const std::vector<int32_t> ticks = Ticks(seq, static_cast<int>(c.expected.size()) - 1);
        got.insert(got.end(), ticks.begin(), ticks.end());
        EXPECT_EQ(got, c.expected);
    }
}

TEST(AnimSeq, BuiltInTables) {
    cAnimSeq item;
    item.Build(&ItemAnimTable());
    // The item table repeats every 30 Ticks: 14 of 0, 15 of 1, then 0 again, so 60 Ticks give two
    // identical rounds.
    std::vector<int32_t> expected;
    for (int round = 0; round < 2; ++round) {
        expected.insert(expected.end(), 14, 0);
        expected.insert(expected.end(), 15, 1);
        expected.push_back(0);
    }
    EXPECT_EQ(Ticks(item, 60), expected);

    cAnimSeq shot;
    shot.Build(&ShotAnimTable());
    // The first shot sequence turns to 1 on the 7th Tick and to 2 on the 14th, and from the 21st
    // on stays at the end frame's -4.
    const std::vector<int32_t> sword = Ticks(shot, 22);
    EXPECT_EQ(sword[5], 0);
    EXPECT_EQ(sword[6], 1);
    EXPECT_EQ(sword[13], 2);
    EXPECT_EQ(sword[20], -4);  // the 21st tick
    EXPECT_EQ(sword[21], -4);
    // A forced Set restarts on sequence 1: 7 Ticks of 0, 8 of 1, then 0 again.
    shot.Set(1, true);
    EXPECT_EQ(Ticks(shot, 17),
              (std::vector<int32_t>{0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 0, 0}));
}

TEST(AnimSeq, HoldRefusesUnforcedChanges) {
    cAnimSeq item;
    item.Build(&ItemAnimTable());
    for (int i = 0; i < 40; ++i) {
        // Each of these 40 unforced Sets of sequence 0 returns 0.
        EXPECT_EQ(item.Set(0, false), 0);
        item.Tick();
    }
    Ticks(item, 3);
    const uint32_t frame = item.FrameIndex();
    const int32_t tick = item.TickCount();
    EXPECT_EQ(item.Change(0, false), 1);  // already current: runs on
    EXPECT_EQ(item.FrameIndex(), frame);
    EXPECT_EQ(item.TickCount(), tick);
    // Forcing Change to the current sequence still keeps the tick count; only a forced Set
    // restarts it at 0.
    EXPECT_EQ(item.Change(0, true), 1);
    EXPECT_EQ(item.TickCount(), tick);
    EXPECT_EQ(item.Set(0, true), 1);
    EXPECT_EQ(item.TickCount(), 0);

    cAnimSeq shot;
    shot.Build(&ShotAnimTable());
    shot.Tick();
    // On the shot table an unforced Change to another sequence is taken and starts it at tick
    // count 0.
    EXPECT_EQ(shot.Change(1, false), 1);
    EXPECT_EQ(shot.Sequence(), 1u);
    EXPECT_EQ(shot.TickCount(), 0);
}

TEST(AnimSeq, EmptyTableKeepsAPostureNumberOnly) {
    cAnimSeq seq;
    // With no table built, Tick reports 0 and Set accepts any number, forced or not, storing it as
    // the sequence while Value stays 0.
    EXPECT_EQ(seq.Tick(), 0);
    EXPECT_EQ(seq.Set(5, false), 1);  // nothing can hold
    EXPECT_EQ(seq.Set(3, true), 1);
    EXPECT_EQ(seq.Sequence(), 3u);
    EXPECT_EQ(seq.Value(), 0);
    seq.Build(nullptr);  // a missing table leaves the sequence as it is
    EXPECT_EQ(seq.Sequence(), 3u);

    // Copies are deep.
    cAnimSeq built;
    built.Build(&ShotAnimTable());
    // The copy still holds the shot sequences after the original is rebuilt from the item table,
    // so it shares no table with the source.
    cAnimSeq copy = built;
    built.Build(&ItemAnimTable());
    EXPECT_EQ(copy.Sequences(), ShotAnimTable());
}

// Advance(n) leaves what n Ticks leave, over random tables of holds, loops, jumps (to the
// sequence itself too), ends, frames of no length and unfinished sequences, from random
// places, for counts short and far past every cycle.
TEST(AnimSeq, AdvanceIsThatManyTicks) {
    // A fixed seed rebuilds the same 3000 tables on each run, and the round number in the messages
    // finds a failing one again.
    std::mt19937 rng(93);
    const auto pick = [&](int lo, int hi) {
        return std::uniform_int_distribution<int>(lo, hi)(rng);
    };
    for (int round = 0; round < 3000; ++round) {
        AnimSeqTable table(static_cast<size_t>(pick(1, 5)));
        for (AnimSequence& seq : table) {
            for (int f = pick(0, 5); f > 0; --f)
                seq.push_back({pick(0, 9), pick(-1, 6), static_cast<uint32_t>(pick(0, 1))});
            switch (pick(0, 4)) {
                case 0:
                    seq.push_back({kAnimCodeLoop, 0, 0});
                    break;
                case 1:
                    seq.push_back({kAnimCodeHold, 0, 0});
                    break;
                case 2:
                    // A jump may name any sequence of the table, including its own.
                    seq.push_back({kAnimCodeJump, pick(0, static_cast<int>(table.size()) - 1), 0});
                    break;
                case 3:
                    seq.push_back({kAnimCodeEnd, 0, 0});
                    break;
                default:
                    break;  // the player ends it
            }
        }
        cAnimSeq ticked;
        ticked.Build(&table);
        ticked.Set(static_cast<uint32_t>(pick(0, static_cast<int>(table.size()) - 1)), true);
        // Up to 7 Ticks first, so the comparison also starts from inside a frame, not only from a
        // fresh start.
        for (int t = pick(0, 7); t > 0; --t) ticked.Tick();
        cAnimSeq advanced = ticked;
        // One round in three uses counts of 0 to 8; the others go up to 3000 Ticks.
        const int n = round % 3 == 0 ? pick(0, 8) : pick(0, 3000);
        for (int t = 0; t < n; ++t) ticked.Tick();
        advanced.Advance(static_cast<uint64_t>(n));
        ASSERT_EQ(advanced.Sequence(), ticked.Sequence()) << "round " << round << ", " << n;
        ASSERT_EQ(advanced.FrameIndex(), ticked.FrameIndex()) << "round " << round << ", " << n;
        ASSERT_EQ(advanced.TickCount(), ticked.TickCount()) << "round " << round << ", " << n;
        // Far past every cycle, in one step or two.
        cAnimSeq once = advanced, twice = advanced;
        once.Advance((uint64_t{1} << 62) + static_cast<uint64_t>(n));
        twice.Advance(uint64_t{1} << 62);
        twice.Advance(static_cast<uint64_t>(n));
        ASSERT_EQ(once.FrameIndex(), twice.FrameIndex()) << "round " << round;
        ASSERT_EQ(once.TickCount(), twice.TickCount()) << "round " << round;
    }
    // A count no walk tick by tick could reach: a loop of 3 + 4 + 1 ticks.
    cAnimSeq seq;
    // The frame of 0 ticks still lasts one Tick, so a cycle is 3 + 4 + 1 = 8 Ticks.
    const AnimSeqTable loop = {{{1, 3, 0}, {2, 4, 0}, {3, 0, 0}, {kAnimCodeLoop, 0, 0}}};
    seq.Build(&loop);
    seq.Advance(uint64_t{1} << 62);  // 2^62 = 8k + 0 ticks
    EXPECT_EQ(seq.FrameIndex(), 0u);
    EXPECT_EQ(seq.TickCount(), 0);
    // From frame 0 at count 0, 2^62 + 5 leaves 5 after whole cycles of 8: frame 0 takes 3 Ticks
    // and the other 2 land in frame 1 at count 2.
    seq.Advance((uint64_t{1} << 62) + 5);
    EXPECT_EQ(seq.FrameIndex(), 1u);
    EXPECT_EQ(seq.TickCount(), 2);
}
