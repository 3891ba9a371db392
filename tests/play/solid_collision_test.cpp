// Solid characters: landing on and riding them, stepping off, being pushed, squeezed
// and nudged out of walls, and commands that stop or die at them.
#include "play/solid_collision.h"

#include <gtest/gtest.h>

#include <tuple>
#include <vector>

#include "play/object_lists.h"
#include "play/play_fixture.h"

namespace {

using wftest::PlayFixture;

TEST(SolidCollision, LandRideAndStepOff) {
    PlayFixture f;
    cChara& solid = f.Body(1, 512, 416, 32, 32, true);
    cChara& hero = f.Body(0, 520, 402, 16, 16, false, true);  // 2 dots into the solid
    hero.m_rcPrevStep = {520, 399, 535, 414};
    hero.m_dVY = 3.0;
    f.flows.starts.clear();
    EXPECT_EQ(CollideSolids(f.run, hero), 0);
    EXPECT_EQ(std::make_tuple(hero.m_dBottom, hero.m_dVY, hero.Rides(), hero.RiddenId()),
              std::make_tuple(415.0, 0.0, true, solid.m_nId));
    // The solid is ridden (by the hero); the hero stands on it and touches it.
    ASSERT_EQ(f.flows.starts.size(), size_t{4});
    EXPECT_EQ(f.flows.starts[0], (wftest::RecordingFlows::Start{&solid, 16, &hero, 0}));
    EXPECT_EQ(f.flows.starts[1].trigger, 17u);
    EXPECT_EQ(f.flows.starts[2], (wftest::RecordingFlows::Start{&hero, 6, &solid, 0}));
    EXPECT_EQ(f.flows.starts[3], (wftest::RecordingFlows::Start{&hero, 5, &solid, 0}));

    // The solid moves 3 dots right: the rider takes it on.
    PlayFixture::Move(solid, 515, 416);
    RideSolid(f.run, hero);
    EXPECT_EQ(hero.m_dVX, 3.0);

    // Still within 5 dots below: riding on; further away: off the solid.
    PlayFixture::Move(solid, 515, 420);
    EXPECT_EQ(IsStillOnRidden(f.run, hero), 1);
    PlayFixture::Move(solid, 515, 421);
    EXPECT_EQ(IsStillOnRidden(f.run, hero), 0);
    EXPECT_EQ(CollideSolids(f.run, hero), 0);
    EXPECT_FALSE(hero.Rides());
}

TEST(SolidCollision, RisingIntoASolidStopsAndASinkingOneCrushes) {
    {
        PlayFixture f;
        f.Body(1, 512, 352, 32, 32, true);  // bottom 383
        cChara& hero = f.Body(0, 520, 380, 16, 16, false, true);
        hero.m_rcPrevStep = {520, 383, 535, 398};  // rose 3 dots into it
        hero.m_dVY = -3.0;
        EXPECT_EQ(CollideSolids(f.run, hero), 0);
        EXPECT_EQ(
            std::make_tuple(hero.m_dY, hero.m_dVY, hero.m_bJumpB, hero.m_bJumpC, hero.Rides()),
            std::make_tuple(384.0, 0.0, 1u, 1u, false));
    }
    PlayFixture f;
    cChara& solid = f.Body(1, 512, 370, 32, 32, true);
    solid.m_rcPrevStep = {512, 366, 543, 397};  // coming down 4 dots a step
    cChara& hero = f.Body(0, 520, 400, 16, 16, false, true);
    hero.Mount(99, {});  // standing on something that does not give way
    EXPECT_EQ(CollideSolids(f.run, hero), 2);
    EXPECT_EQ(std::make_tuple(hero.m_abContact[2], hero.m_abContact[3]), std::make_tuple(1u, 1u));
}

TEST(SolidCollision, SqueezedBetweenOppositeContacts) {
    struct Case {
        const char* name;
        bool left, right;  // solids overlapping the object's sides
        bool wallRight;    // a map contact on the right from this step
        int result;
        double x;
    };
    const std::vector<Case> cases = {
        {"solid on the left pushes", true, false, false, 0, 522.0},
        {"solid on the right pushes", false, true, false, 0, 518.0},
        {"solids on both sides", true, true, false, 2, 518.0},
        {"solid against a wall", true, false, true, 2, 522.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PlayFixture f;
        if (c.left) f.Body(1, 490, 400, 32, 16, true);   // right edge 521
        if (c.right) f.Body(1, 534, 400, 32, 16, true);  // left edge 534
        cChara& obj = f.Body(1, 520, 400, 16, 16);
        obj.m_abContact[1] = c.wallRight ? 1 : 0;
        EXPECT_EQ(CollideSolids(f.run, obj), c.result);
        EXPECT_EQ(obj.m_dX, c.x);
    }
}

TEST(SolidCollision, PushedIntoAWallBacksOutByTenthsAtMostFifteenTimes) {
    struct Case {
        double solidRight;
        double x;
    };
    // The wall column starts at 544: the object's right edge must end below it.
    for (const Case& c : {Case{528, 528.9}, Case{531, 530.5}}) {
        SCOPED_TRACE(c.solidRight);
        PlayFixture f;
        f.Cell(17, 12, 1);
        f.Body(1, c.solidRight - 31, 390, 32, 16, true);
        cChara& obj = f.Body(1, 526, 390, 16, 16);
        EXPECT_EQ(CollideSolids(f.run, obj), 0);
        EXPECT_NEAR(obj.m_dX, c.x, 1e-9);
    }
}

TEST(SolidCollision, FlyersStopOrDieAtSolidsAndPassWithoutBlocks) {
    // By movement type: 1 flies through blocks, 2 is stopped by them, 3 dies at them.
    struct Case {
        uint32_t moveType;
        int result;
        double x;
    };
    for (const Case& c : {Case{1, 0, 520}, Case{2, 0, 518}, Case{3, 2, 520}}) {
        SCOPED_TRACE(c.moveType);
        PlayFixture f;
        cChara& solid = f.Body(1, 550, 400, 32, 16, true);
        solid.m_rcPrevStep = {556, 400, 587, 415};  // came in from the right
        cChara& obj = f.Body(1, 520, 400, 32, 16);  // right edge 551
        obj.SetMoveMode(c.moveType);
        obj.m_dVX = 1.0;
        EXPECT_EQ(CollideSolids(f.run, obj), c.result);
        EXPECT_EQ(obj.m_dX, c.x);
        EXPECT_EQ(OverlapsAnySolid(f.run, obj), c.moveType == 3 ? 1 : 0);
    }
}

TEST(SolidCollision, OnlyActiveSolidsOtherThanTheObjectAndTheExcludedOneCount) {
    PlayFixture f;
    cChara& a = f.Body(1, 500, 400, 32, 32, true);
    cChara& obj = f.Body(1, 520, 400, 16, 16, true);
    EXPECT_EQ(OverlapsSolid(f.run, obj, 0), 1);
    EXPECT_EQ(OverlapsSolid(f.run, obj, a.m_nId), 0);  // itself does not count either
    a.m_bActive = 0;
    EXPECT_EQ(OverlapsAnySolid(f.run, obj), 0);
    a.m_bActive = 1, a.m_bRemoved = 1;
    EXPECT_EQ(OverlapsAnySolid(f.run, obj), 0);
    a.m_bRemoved = 0;
    a.m_Def.m_bBlockChara = 0;
    EXPECT_EQ(OverlapsAnySolid(f.run, obj), 0);
    EXPECT_EQ(FindSolidBelow(f.run, obj), nullptr);
}

// The solids are asked from a list kept between collisions: characters made or erased in
// between are met or not, as the stage's list stands.
TEST(SolidCollision, SolidsMadeOrErasedSinceTheLastCollisionCount) {
    PlayFixture f;
    cChara& obj = f.Body(1, 520, 400, 16, 16);
    EXPECT_EQ(OverlapsAnySolid(f.run, obj), 0);
    cChara& a = f.Body(1, 500, 400, 32, 32, true);
    EXPECT_EQ(OverlapsAnySolid(f.run, obj), 1);
    QueueErase(f.run, static_cast<cStageChara&>(a));
    FlushErasures(f.run);
    EXPECT_EQ(OverlapsAnySolid(f.run, obj), 0);
    f.Body(1, 530, 400, 32, 32);  // not a solid
    EXPECT_EQ(OverlapsAnySolid(f.run, obj), 0);
    cChara& b = f.Body(1, 510, 410, 32, 32, true);
    EXPECT_EQ(OverlapsSolid(f.run, obj, 0), 1);
    EXPECT_EQ(OverlapsSolid(f.run, obj, b.m_nId), 0);
}

}  // namespace

// Block characters that stop at solids, settled together in one logic step: each given where
// it stood at the step's start and where its move put it (at the speed it walked), on the
// floor row, 32 dots wide. Where each ends; stopped by one another, none is pressed (none
// pushes another, so a wall and one of them never squeeze a third).
TEST(SolidCollision, BlockCharactersStopWhereTheyMeetAndPartAside) {
    struct Body {
        double from, to;   // its left edge at the step's start and where its move put it
        double x;          // where it ends
        double own = 0.0;  // its own speed across, where the step's top speed hid it
    };
    struct Case {
        const char* name;
        std::vector<Body> bodies;
    };
    const std::vector<Case> cases = {
        // 2 dots apart, closing by 3 and 2: they meet after 2/5 of the step, touching.
        {"two meet by shares of their moves", {{100, 103, 101.2}, {134, 132, 133.2}}},
        // A fast one behind a slow one follows it; the slow one goes its way.
        {"a fast one catches a slow one", {{100, 106, 101}, {132, 133, 133}}},
        // A standing one holds whoever walks into it, and is never pushed.
        {"a standing one holds", {{100, 100, 100}, {132, 129, 132}}},
        {"a queue holds behind its front", {{100, 100, 100}, {132, 131, 132}, {166, 160, 164}}},
        // A fast one catching a slow one that the jam's front holds stops touching it.
        {"a fast one catches a held jam", {{98, 104, 100}, {132, 133, 132}, {164, 164, 164}}},
        // Placed in one cell: the outer ones part by a body, the middle one not at all.
        {"two in one cell part by half", {{200, 200, 184}, {200, 200, 216}}},
        {"three in one cell part", {{200, 200, 168}, {200, 200, 200}, {200, 200, 232}}},
        // Carried alike at the top speed, the one walking right of its own parts to the left
        // (it came from further left), though listed second.
        {"two carried alike part by their own walks", {{200, 206, 222}, {200, 206, 190, 4}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PlayFixture f;
        std::vector<cStageChara*> moved;
        for (const Body& b : c.bodies) {
            cChara& body = f.Body(1, b.to, 416, 32, 32, true);
            body.m_rcPrevStep = {b.from, 416, b.from + 31, 447};
            body.m_dVX = b.to - b.from;
            body.SetOwnSpeedX(b.own);
            moved.push_back(static_cast<cStageChara*>(&body));
        }
        SettleBlockCharas(f.run, moved);
        for (size_t i = 0; i < c.bodies.size(); ++i) {
            SCOPED_TRACE(i);
            const cChara& body = *moved[i];
            EXPECT_NEAR(body.m_dX, c.bodies[i].x, 1e-9);
            EXPECT_EQ(std::make_tuple(body.m_abContact[0], body.m_abContact[1]),
                      std::make_tuple(0u, 0u));
        }
    }
}

// A crate that a gliding block pushes on into a walker holding it is stopped against the
// walker, touching it, and squeezed: never drawn inside it.
TEST(SolidCollision, OnePushedIntoOneThatHoldsIsStoppedThereAndSqueezed) {
    PlayFixture f;
    cChara& block = f.Body(1, 70, 416, 32, 32, true);
    block.SetMoveMode(1);
    block.m_rcPrevStep = {60, 416, 91, 447};
    cChara& crate = f.Body(1, 100, 416, 32, 32, true);
    cChara& walker = f.Body(1, 132, 416, 32, 32, true);
    const std::vector<int> results = SettleBlockCharas(
        f.run, {static_cast<cStageChara*>(&crate), static_cast<cStageChara*>(&walker)});
    EXPECT_EQ(results, (std::vector<int>{2, 0}));
    EXPECT_EQ(std::make_tuple(crate.m_dX, walker.m_dX), std::make_tuple(100.0, 132.0));
}

// A walker coming under the corner of a held one falling beside it, whose bottom row is
// already in the walker's top row: the walker stops beside it, and it falls on, never put
// back up a row onto the walker.
TEST(SolidCollision, OneWalkingUnderACornerInItsTopRowStopsBesideIt) {
    PlayFixture f;
    cChara& walker = f.Body(1, 100.2, 416.6, 32, 32, true);
    walker.m_rcPrevStep = {99.9, 416.6, 130.9, 447.6};
    walker.m_dVX = 0.3;
    cChara& faller = f.Body(1, 131.2, 385.7, 32, 32, true);
    faller.m_rcPrevStep = {131.2, 385.5, 162.2, 416.5};
    faller.m_dVY = 0.2;
    SettleBlockCharas(f.run,
                      {static_cast<cStageChara*>(&walker), static_cast<cStageChara*>(&faller)});
    EXPECT_NEAR(walker.m_dX, 99.9, 1e-9);
    EXPECT_NEAR(faller.m_dY, 385.7, 1e-9);
}

// Every tie between two bodies is told by a rule that neither the order of the list nor a
// mirror image changes: a solid with the middle of an object it overlaps is on the side it
// came from in the step; of two level bottoms over a rising head the one coming down stops
// it (with its speed); a rider on two level platforms in one cell rides the one that stands.
TEST(SolidCollision, TiesGoByOneRuleWhicheverIsListedFirst) {
    // A solid that moved right onto a flier's middle pushes it out on the right; one that
    // moved left, on the left.
    for (const double moved : {4.0, -4.0}) {
        PlayFixture f;
        cChara& flier = f.Body(1, 520, 400, 16, 16);
        flier.SetMoveMode(2);
        f.Body(1, 520, 400, 16, 16, true).m_rcPrevStep = {520 - moved, 400, 535 - moved, 415};
        PushOutOfSolids(f.run, flier, 0);
        EXPECT_EQ(flier.m_dX, moved > 0 ? 536.0 : 504.0);
    }
    for (const bool reversed : {false, true}) {
        SCOPED_TRACE(reversed);
        {
            // Rising into a still block and one coming down, their bottoms level.
            PlayFixture f;
            cChara& hero = f.Body(0, 520, 384, 16, 16, false, true);
            hero.m_rcPrevStep = {520, 388, 535, 403};
            hero.m_dVY = -4.0;
            const auto still = [&] { f.Body(1, 500, 356, 32, 32, true); };
            const auto falling = [&] {
                cChara& b = f.Body(1, 532, 356, 32, 32, true);
                b.m_rcPrevStep = {532, 354, 563, 385};
                b.m_dVY = 2.0;
            };
            reversed ? (falling(), still()) : (still(), falling());
            EXPECT_EQ(CollideSolids(f.run, hero), 0);
            EXPECT_EQ(std::make_tuple(hero.m_dY, hero.m_dVY), std::make_tuple(388.0, 2.0));
        }
        {
            // Riding the one of two in one cell that starts to glide away: it rides the other.
            PlayFixture f;
            cChara& hero = f.Body(0, 520, 400, 16, 16, false, true);
            cChara& a = f.Body(1, 512, 416, 32, 32, true);
            cChara& b = f.Body(1, 512, 416, 32, 32, true);
            cChara& gliding = reversed ? a : b;
            hero.Mount(gliding.m_nId, {512, 416, 543, 447});
            PlayFixture::Move(gliding, 515, 416);
            RideSolid(f.run, hero);
            EXPECT_EQ(std::make_tuple(hero.m_dVX, hero.RiddenId()),
                      std::make_tuple(0.0, (reversed ? b : a).m_nId));
        }
    }
}
