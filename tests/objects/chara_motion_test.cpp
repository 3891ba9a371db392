// Landing, bumping, standing, gravity, knock-back decay and block placement on a fake map.
#include <gtest/gtest.h>

#include <vector>

#include "data/system_data.h"
#include "object_fakes.h"
#include "objects/chara.h"

using Start = wftest::RecordingFlows::Start;

TEST(CharaMotion, LandingAndBumpingSnapToCellsAndStartFlows) {
    wftest::FakePlay play;
    wftest::RecordingFlows flows;
    struct Case {
        bool land;
        double y, bottom, expectedY;
        uint32_t side, holdAfter;
    };
    // Landing shifts y by the whole step that takes the bottom row to the last row before its
    // 32-row cell, keeping the fraction: 95 to 63 turns 76.4 into 44.4, 63 to 31 turns 40 into 8,
    // 32 to 31 turns 0 into -1. Bumping takes the top row to the first row of the next cell: 64 to
    // 96, and 70 to 96 turns 70.5 into 96.5.
    const Case cases[] = {
        {true, 76.4, 95.4, 44.4, 1, 0},  // bottom row 95 -> 63
        {true, 40.0, 63.0, 40.0 - 32, 0, 1}, {true, 0.0, 32.0, -1.0, 0, 1},
        {false, 64.0, 90.0, 96.0, 0, 1},     {false, 70.5, 90.0, 96.5, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.y);
        flows.starts.clear();
        cChara chara;
        chara.m_nSide = c.side;
        chara.m_dY = c.y, chara.m_dBottom = c.bottom;
        // Body height counts both edge rows: bottom - y + 1.
        chara.m_nBodyHeight = uint32_t(c.bottom - c.y) + 1;
        chara.m_dVY = chara.m_dAY = 3;
        chara.m_bJumpA = chara.m_bJumpB = chara.m_bJumpC = chara.m_bJumpHold = chara.m_bFall = 1;
        chara.m_bKnockActive = 1;
        if (c.land)
            chara.LandOnBlock();
        else
            chara.BumpBlockAbove();
        EXPECT_DOUBLE_EQ(chara.m_dY, c.expectedY);
        EXPECT_EQ(chara.m_dVY + chara.m_dAY, 0.0);
        // Only a landing of side 1 clears the jump hold; side 0 landings and bumps keep it.
        EXPECT_EQ(chara.m_bJumpHold, c.holdAfter);
        EXPECT_EQ(chara.m_bOnBlock, c.land ? 1u : 0u);
        const uint32_t last = c.land ? 15 : 14;
        // Both start flows 9 and then 13, and last 15 for a landing or 14 for a bump.
        EXPECT_EQ(flows.starts, (std::vector<Start>{{&chara, 9, nullptr, 0},
                                                    {&chara, 13, nullptr, 0},
                                                    {&chara, last, nullptr, 0}}));
        if (c.land) {
            // Of the six flags set before, exactly one is still set after a landing.
            EXPECT_EQ(chara.m_bLanded + chara.m_bFall + chara.m_bJumpA + chara.m_bJumpB +
                          chara.m_bJumpC + chara.m_bKnockActive,
                      1u);
        } else {
            EXPECT_EQ(chara.m_bJumpB + chara.m_bJumpC + chara.m_bHitCeiling, 3u);
        }
    }
}

TEST(CharaMotion, GravityKnockbackAndStanding) {
    wftest::FakePlay play;
    wftest::RecordingFlows flows;
    wftest::StageSteps steps(1, 1.0);
    play.MakeMap(8, 4);
    const double g = g_Stage.m_dStepGravity;
    // The standing word is set here as a landing leaves it (the play frame's landings and
    // their effect on gravity run in tests/play/hero_ground_test.cpp).
    struct Case {
        const char* name;
        uint32_t gravityOff, onBlock, holdGravity;
        double knockY, expectedVY;
    };
    // Gravity adds one step only off blocks, not held, not floating and not pushed upward; a
    // downward push still lets it fall.
    const Case cases[] = {{"falls", 0, 0, 0, 0, g},       {"pushed up", 0, 0, 0, -1, 0},
                          {"pushed down", 0, 0, 0, 1, g}, {"on a block", 0, 1, 0, 0, 0},
                          {"held", 0, 0, 1, 0, 0},        {"floats", 1, 0, 0, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        cChara chara;
        chara.m_bGravityOff = c.gravityOff, chara.m_bOnBlock = c.onBlock;
        chara.m_bHoldGravity = c.holdGravity, chara.m_dKnockY = c.knockY;
        chara.ApplyGravity();
        EXPECT_EQ(chara.m_dVY, c.expectedVY);
    }

    cChara chara;
    chara.m_nMapValue = 3;
    // Standing needs a support cell whose contact is set and whose pass value differs from the
    // character's map value, here 3.
    EXPECT_EQ(chara.IsStanding(), 0);
    chara.m_pSupportCell = &play.Cell(1, 1);
    EXPECT_EQ(chara.IsStanding(), 0);  // an empty cell carries nothing
    play.Cell(1, 1).m_nContact = 1;
    EXPECT_EQ(chara.IsStanding(), 1);
    play.Cell(1, 1).m_nPassValue = 3;
    EXPECT_EQ(chara.IsStanding(), 0);

    // This frame's share of the knock-back replaces the last one's.
    chara.m_dVY = 1;
    chara.m_dKnockY = 2;
    // Each call swaps last frame's share for this one's: 1 + 2 = 3, then 3 - 2 + 1.5 = 2.5, and
    // once the shares are cleared a push of 0.5 adds fully, 2.5 + 0.5 = 3.
    chara.ApplyKnockbackY();
    EXPECT_EQ(chara.m_dVY, 3);
    chara.m_dKnockY = 1.5;
    chara.ApplyKnockbackY();
    EXPECT_EQ(chara.m_dVY, 2.5);
    chara.m_bOnBlock = 1;  // standing: a downward push ends
    chara.ApplyKnockbackY();
    EXPECT_EQ(chara.m_dKnockY, 0.0);
    EXPECT_EQ(chara.m_dPrevKnockY, 0.0);
    chara.m_bGravityOff = 1;
    chara.m_dKnockY = 0.5;
    chara.ApplyKnockbackY();
    EXPECT_EQ(chara.m_dVY, 3.0);

    chara.Mount(7, {});
    // StopOnObject clears standing and riding; the vertical speed stays while a knock-back is
    // pending and drops to 0 once it is 0.
    chara.StopOnObject();
    EXPECT_EQ(chara.m_dVY, 3.0);  // a knock-back still runs
    EXPECT_EQ(chara.m_bOnBlock + chara.Rides(), 0u);
    chara.m_dKnockY = 0;
    chara.StopOnObject();
    EXPECT_EQ(chara.m_dVY, 0.0);
}

TEST(CharaMotion, KnockbackDecaysToZeroWithoutCrossing) {
    struct Case {
        int32_t level;
        double start;
        std::vector<double> steps;
    };
    // Each call moves both knock-backs toward 0 by a step that shrinks with the level here (1 at
    // level 1, 0.5 at 2, 0.25 at 4) and stops at 0: -0.7 ends at 0, not 0.3.
    const Case cases[] = {{1, 2.5, {1.5, 0.5, 0.0, 0.0}},
                          {1, -0.7, {0.0}},
                          {2, 1.0, {0.5, 0.0}},
                          {4, -0.5, {-0.25, 0.0}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.start);
        wftest::StageSteps steps(c.level, 1.0);
        cChara chara;
        chara.m_dKnockX = chara.m_dKnockY = c.start;
        for (double expected : c.steps) {
            chara.DecayKnockbackX();
            chara.DecayKnockbackY();
            EXPECT_EQ(chara.m_dKnockX, expected);
            EXPECT_EQ(chara.m_dKnockY, expected);
        }
    }
}

TEST(CharaMotion, BlockPlacementAndSavedPosition) {
    wftest::FakePlay play;
    play.state.originX = 2, play.state.originY = 1;
    play.state.stageWidth = play.state.stageHeight = 10000;
    for (uint32_t compat : {0u, 1u}) {
        SCOPED_TRACE(compat);
        // The compat flag is global, so it is saved and put back to leave later tests as they
        // were.
        const uint32_t saved = g_SystemData.m_bCompat261;
        g_SystemData.m_bCompat261 = compat;
        cChara chara;
        chara.Init(1, 0, 0, 0, 0, nullptr, 0, 4, 6, 20, 24, 32, 32, 0, 0, 1);
        chara.m_Def.m_nSize = 2;
        chara.SetBlockPos(3, 4);
        // (2 + 3) x 32 + 4 + 0.5, re-centred by half the base width for size 2.
        EXPECT_EQ(chara.m_dX, 154.5);
        EXPECT_EQ(chara.m_dRight, 154.5 + 19);
        // (1 + 4) x 32 + 6, raised by the body height (old projects) or the graphic's part
        // below its offset.
        EXPECT_EQ(chara.m_dY, compat ? 166.0 - 24 : 166.0 - 26);
        g_SystemData.m_bCompat261 = saved;
    }
    cChara chara;
    chara.m_dX = 1, chara.m_dY = 2, chara.m_dRight = 3, chara.m_dBottom = 4;
    // RestorePosition brings back all four edges from the last SavePosition.
    chara.SavePosition();
    chara.m_dX = chara.m_dY = chara.m_dRight = chara.m_dBottom = 9;
    chara.RestorePosition();
    EXPECT_EQ((std::vector<double>{chara.m_dX, chara.m_dY, chara.m_dRight, chara.m_dBottom}),
              (std::vector<double>{1, 2, 3, 4}));
}
