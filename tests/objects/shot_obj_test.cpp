// Shot set-up (boxes, speeds, range and life), the update's life, stop and keep, sword
// swings, the map test, and the shot list with its group lists and references.
#include "objects/shot_obj.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <vector>

#include "data/database.h"
#include "data/global_data.h"
#include "data/system_data.h"
#include "object_fakes.h"
#include "objects/chara.h"

namespace {

// Only position, velocity and speed are set; each test adds range, life or other fields itself.
VolleyState Element(int32_t x, int32_t y, double vx, double vy, double speed) {
    VolleyState e;
    e.x = x, e.y = y, e.vx = vx, e.vy = vy, e.speed = speed;
    return e;
}

// The stage's shot boxes for one test.
struct ShotBoxes {
    // Saves the stage's eight shot boxes and fills them by cycling the given values, so {16} makes
    // all eight 16 and six values repeat their first two in slots 6 and 7; the destructor copies
    // the saved boxes back.
    explicit ShotBoxes(const std::vector<int32_t>& values) {
        std::copy(std::begin(g_Stage.m_anShotBox), std::end(g_Stage.m_anShotBox), saved);
        for (size_t i = 0; i < 8; ++i) g_Stage.m_anShotBox[i] = values[i % values.size()];
    }
    ~ShotBoxes() { std::copy(std::begin(saved), std::end(saved), g_Stage.m_anShotBox); }
    int32_t saved[8];
};

}  // namespace

TEST(ShotObj, SetupPlacesTheShotWithItsBoxSpeedAndCounters) {
    wftest::FakePlay play;
    struct Case {
        const char* name;
        int32_t level, side, size;
        std::vector<int32_t> boxes;
        uint8_t rangeOn;
        int32_t range;
        double speed, vx, vy;
        double speedX, speedY;
        int32_t stop;
        RectD attack;
    };
    // The computer-side box comes from slots 4 and 5, 12 by 8, and is centred in the 16-dot body:
    // left 100 + (16 - 12) / 2 = 102, top 50 + (16 - 8) / 2 = 54, right 113, bottom 61.
    const Case cases[] = {
        {"player side, default boxes", 1, 0, 1, {16}, 0, 0, 4, -4, 0, -4, 0, 0, {100, 50, 115, 65}},
        {"computer side box",
         1,
         1,
         1,
         {30, 30, 30, 30, 12, 8},
         0,
         0,
         4,
         -4,
         0,
         -4,
         0,
         0,
         {102, 54, 113, 61}},
        {"size 2", 1, 0, 2, {16}, 0, 0, 4, -4, 0, -4, 0, 0, {100, 50, 131, 81}},
        {"range 4 hbl", 1, 0, 1, {16}, 1, 4, 4, -4, 0, -4, 0, 12, {100, 50, 115, 65}},
        {"range at F 2", 2, 0, 1, {16}, 1, 3, 6, 6, 0, 3, 0, 10, {100, 50, 115, 65}},
        // 16 dots at 20 a frame: cut to cover them in F frames.
        {"short range cut", 2, 0, 1, {16}, 1, 2, 40, -40, 0, -8, 0, 2, {100, 50, 115, 65}},
        {"no distance left", 1, 0, 1, {16}, 1, 1, 50, -30, 40, 0, 0, 1, {100, 50, 115, 65}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case runs at its own level: at level 2 a speed of 6 becomes 3 on the axis, and 40
        // becomes 20 before the range cut brings it to 8, so 16 dots take 2 updates, the stop
        // counter.
        wftest::StageSteps steps(c.level, 1.0);
        ShotBoxes boxes(c.boxes);
        cChara owner;
        owner.m_nSide = static_cast<uint32_t>(c.side);
        cEdShot part;
        part.m_nSize = static_cast<uint8_t>(c.size);
        // m_nF38 turns the range on; with it off the stop counter stays 0, and with range 1 at
        // speed 50 both axis speeds drop to 0.
        part.m_nF38 = c.rangeOn;
        cShotObj shot;
        VolleyState e = Element(100, 50, c.vx, c.vy, c.speed);
        e.range = c.range;
        shot.Setup(kCmdShot, part, owner, e, 77);
        EXPECT_EQ(shot.m_nId, 77u);
        EXPECT_EQ(shot.m_dX, 100);
        EXPECT_EQ(shot.m_dY, 50);
        EXPECT_EQ(shot.m_nBodyWidth, 16 * c.size);
        EXPECT_DOUBLE_EQ(shot.m_dSpeedX, c.speedX);
        EXPECT_DOUBLE_EQ(shot.m_dSpeedY, c.speedY);
        EXPECT_EQ(shot.m_nStop, c.stop);
        EXPECT_EQ(
            std::vector<double>({shot.m_rcAttack.left, shot.m_rcAttack.top, shot.m_rcAttack.right,
                                 shot.m_rcAttack.bottom}),
            std::vector<double>({c.attack.left, c.attack.top, c.attack.right, c.attack.bottom}));
        EXPECT_EQ(shot.m_pOwner, &owner);
        // Only the one case with a rightward x velocity faces 1.
        EXPECT_EQ(shot.m_nFacing, c.vx > 0 ? 1u : 0u);
    }
}

TEST(ShotObj, SetupTakesGroupLifeAndSizeFromThePart) {
    wftest::FakePlay play;
    wftest::StageSteps steps(2, 1.0);
    cChara owner, aimed;
    owner.m_Def.m_nMapValue = 5;
    // The part's move slot 2 picks this target slot of the owner, checked at the end.
    owner.SetTarget(2, &aimed);
    cEdShot part;  // size 0 counts as 1
    part.m_nSide = 3;
    part.m_nF44 = 1;  // life limited
    part.m_nMoveSlot = 2;
    VolleyState e = Element(700, -20, 0, 0, 0);  // outside the stage: clamped
    e.life = 5;
    cShotObj shot;
    shot.Setup(kCmdShot, part, owner, e, 1);
    EXPECT_EQ(shot.Group(), 3u);
    // Life is the element's life times the level times 6: 5 * 2 * 6 = 60.
    EXPECT_EQ(shot.m_nLife, 5 * 2 * 6);
    EXPECT_EQ(shot.m_nBodyWidth, 16);
    EXPECT_EQ(part.m_nSize, 0);  // the command's own part stays as stored
    // x is clamped to the 640-dot stage less the 16-dot body, 624, and y up to 0.
    EXPECT_EQ(shot.m_dX, 640 - 16);
    EXPECT_EQ(shot.m_dY, 0);
    EXPECT_EQ(shot.m_pTarget, &aimed);
    part.m_nF23 = 1;  // side of the user
    // With m_nF23 set the group is the owner's map value 5 instead of the part's side 3.
    shot.Setup(kCmdShot, part, owner, e, 2);
    EXPECT_EQ(shot.Group(), 5u);
}

TEST(ShotObj, UpdateEndsByLifeAndStopOrKeepsTheShot) {
    wftest::FakePlay play;
    wftest::StageSteps steps(1, 1.0);
    wftest::KeepValue compat(g_SystemData.m_bCompatMove);
    g_SystemData.m_bCompatMove = 0;
    struct Case {
        const char* name;
        uint8_t lifeOn, stopOn, keep, rides;
        int32_t life;
        int endsAt;  // update that returns 1; 0: none of 20
        double vx;   // after the last update made
    };
    // A counter ends the shot one update after it runs out: life 1 at level 1 is 1 * 1 * 6 = 6
    // updates so the 7th returns 1, and stop counter 8 ends it at update 9; a kept shot stops
    // moving instead of ending.
    const Case cases[] = {
        {"life 0", 1, 0, 0, 0, 0, 1, -2},
        {"life of a tenth", 1, 0, 0, 0, 1, 7, -2},
        {"stop after 8", 0, 1, 0, 0, 0, 9, -2},
        {"kept after the stop", 0, 1, 1, 0, 0, 0, 0},
        {"kept, riding the scroll", 0, 1, 1, 1, 0, 0, 1.5},
        {"no limits", 0, 0, 0, 0, 0, 0, -2},
    };
    // Set once for all cases; only the case with m_nF22 set takes this 1.5 as its x velocity.
    play.state.scrollX.m_dSpeed = 1.5;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        cChara owner;
        cEdShot part;
        part.m_nF44 = c.lifeOn, part.m_nF40 = c.stopOn, part.m_nF41 = c.keep;
        part.m_nF38 = 1;  // range 2 hbl at 2 dots a frame: stop counter 8
        part.m_nF22 = c.rides;
        VolleyState e = Element(300, 200, -2, 0, 2);
        e.range = 2, e.life = c.life;
        cShotObj shot;
        shot.Setup(kCmdShot, part, owner, e, 1);
        int endedAt = 0;
        // The loop stops at the first update that returns 1, or after 20; endedAt 0 means the shot
        // outlived them all.
        for (int update = 1; update <= 20 && endedAt == 0; ++update)
            if (shot.Update()) endedAt = update;
        EXPECT_EQ(endedAt, c.endsAt);
        EXPECT_DOUBLE_EQ(shot.m_dVX, c.vx);
    }
}

TEST(ShotObj, SwordFollowsItsOwnerFrameByFrame) {
    wftest::FakePlay play;
    wftest::StageSteps steps(1, 1.0);
    wftest::KeepValue types(g_Database.m_vSwordType);
    cSwordType type;
    // The front frame lasts 1 time unit and the above frame 2; at level 1 a unit is 6 updates, so
    // the second frame starts at update 7 and the sword ends at update 18.
    type.m_vItem.assign(2, cSwordTypeItem{});
    cSwordTypeItem& front = type.m_vItem[0];
    front.m_nAnchor = 0, front.m_nOffsetX = 2, front.m_nOffsetY = 3, front.m_bMirrorX = 1;
    front.m_nWidth = 20, front.m_nHeight = 10, front.m_nTime = 1;
    cSwordTypeItem& above = type.m_vItem[1];
    above.m_nAnchor = 2, above.m_nOffsetY = -4, above.m_bMirrorX = 0;
    above.m_nWidth = 8, above.m_nHeight = 24, above.m_nTime = 2;
    g_Database.m_vSwordType = {type};

    cChara owner;
    owner.m_nId = 7;
    owner.m_nBodyWidth = owner.m_nBodyHeight = 32;
    owner.m_dX = 100, owner.m_dY = 200, owner.m_dRight = 131, owner.m_dBottom = 231;
    // The sword finds its owner through the players list; clearing it at the end makes Update
    // return 1.
    play.players = {&owner};
    struct Case {
        uint32_t facing;
        uint8_t size;
        int updates;
        double x, y;
        int32_t w, h;
    };
    // Facing right the mirrored offset counts back from past the right edge, 131 + 1 - 2 = 130;
    // facing left the box ends before the body, 100 - 20 + 2 = 82; y centres 10 dots on 32 and
    // adds 3, 200 + 11 + 3 = 214. Size 2 doubles box and offsets: 132 - 4 = 128, 200 + 6 + 6 =
    // 212. The above frame centres x, 100 + 12 = 112, and rises 24 + 4 dots over the top to 172.
    const Case cases[] = {
        {1, 1, 1, 130, 214, 20, 10},  // in front on the right, x offset mirrored
        {0, 1, 1, 82, 214, 20, 10},  {1, 2, 1, 128, 212, 40, 20},
        {1, 1, 7, 112, 172, 8, 24},  // the second frame, above
        {0, 1, 18, 112, 172, 8, 24},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "facing " << c.facing << " size " << int{c.size});
        owner.m_nFacing = c.facing;
        cEdShot part;
        part.m_nSize = c.size;
        VolleyState e;
        e.width = 20, e.height = 10;
        cShotObj sword;
        sword.Setup(kCmdSword, part, owner, e, 1);
        EXPECT_TRUE(sword.IsSword());
        int result = 0;
        for (int i = 0; i < c.updates; ++i) result = sword.Update();
        EXPECT_EQ(result, c.updates == 18 ? 1 : 0);  // 6 + 12 updates in all
        EXPECT_EQ(sword.m_dX, c.x);
        EXPECT_EQ(sword.m_dY, c.y);
        EXPECT_EQ(sword.m_nBodyWidth, c.w);
        EXPECT_EQ(sword.m_nAttackHeight, c.h);
        EXPECT_EQ(sword.m_nFacing, c.facing);
    }
    cEdShot part;
    cShotObj sword;
    sword.Setup(kCmdSword, part, owner, VolleyState{}, 1);
    play.players.clear();
    EXPECT_EQ(sword.Update(), 1);  // the owner is gone
}

TEST(ShotObj, HitsMapSamplesCornersOrAGrid) {
    wftest::FakePlay play;
    wftest::StageSteps steps(1, 1.0);
    play.MakeMap(16, 15);
    play.Cell(5, 3).m_nContact = 1;  // dots 160..191, 96..127
    play.Cell(5, 3).m_nPassValue = 7;
    struct Case {
        int32_t x, y;
        uint8_t size, side, passes;
        int32_t hits;
    };
    // A size-1 shot at 150,90 covers 150..165 by 90..105, so its corner 165,105 is in the cell; at
    // 140 its right edge 155 stops short. Size 5 covers 130..209 by 60..139: no corner falls in
    // 160..191 by 96..127, so only points sampled inside the box reach the cell.
    const Case cases[] = {
        {150, 90, 1, 0, 0, 1},  // a corner lies in the cell
        {140, 90, 1, 0, 0, 0},  // all corners beside it
        {150, 90, 1, 0, 1, 0},  // passes through blocks
        {150, 90, 1, 7, 0, 0},  // the cell lets its own map value through
        {130, 60, 5, 0, 0, 1},  // 80 dots: corners miss, the grid finds it
        {300, 300, 5, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y << " size " << int{c.size});
        cChara owner;
        cEdShot part;
        // m_nF25 lets the shot pass through blocks, and a side equal to the cell's pass value 7
        // passes as well.
        part.m_nSize = c.size, part.m_nSide = c.side, part.m_nF25 = c.passes;
        cShotObj shot;
        shot.Setup(kCmdShot, part, owner, Element(c.x, c.y, 0, 0, 0), 1);
        EXPECT_EQ(shot.HitsMap(), c.hits);
    }
}

TEST(ShotObj, ShotListFilesByGroupAndKeepsReferences) {
    wftest::FakePlay play;
    wftest::StageSteps steps(1, 1.0);
    cChara owner, target;
    owner.SetTarget(0, &target);
    ShotObjList shots;
    // Each call copies a shot into the list through AddShot and returns the stored copy; a, b and
    // c are compared by address after erasures, so the test relies on erasing one leaving the
    // others in place.
    const auto add = [&](uint8_t group, uint8_t kind) -> cShotObj& {
        cEdShot part;
        part.m_nSide = group, part.m_nMoveKind = kind;
        cShotObj shot;
        shot.Setup(kCmdShot, part, owner, Element(10, 10, 1, 0, 1), 0);
        return AddShot(shots, shot);
    };
    cShotObj& a = add(1, 3);
    cShotObj& b = add(0, 0);
    cShotObj& c = add(1, 6);
    // Group lists follow the part's side and keep the order of adding.
    EXPECT_EQ(play.shotGroups[1], (ShotList{&a, &c}));
    EXPECT_EQ(play.shotGroups[0], (ShotList{&b}));
    EXPECT_EQ(owner.ShotRefs().size(), 3u);
    EXPECT_EQ(target.ShotRefs().size(), 2u);  // only the target-seeking kinds keep it
    EXPECT_EQ(b.m_pTarget, nullptr);
    EXPECT_EQ(a.m_pTarget, &target);

    // EraseShot returns the shot after the erased one and also drops it from its group list and
    // from the owner's references.
    auto next = EraseShot(shots, std::next(shots.begin()));
    EXPECT_EQ(&*next, &c);
    EXPECT_TRUE(play.shotGroups[0].empty());
    EXPECT_EQ(owner.ShotRefs().size(), 2u);

    target.Unlink();  // the target goes: the shots forget it
    EXPECT_EQ(a.m_pTarget, nullptr);
    ShotList& group = play.shotGroups[1];
    // Each step takes its next position from the erase's return value, so the loop empties both
    // the group and the shot list.
    for (auto at = group.begin(); at != group.end();) at = EraseShotFromGroup(shots, group, at);
    EXPECT_TRUE(shots.empty());
    EXPECT_EQ(owner.ShotRefs().size(), 0u);

    cShotObj& d = add(2, 0);
    // Once the owner unlinks, the shot's owner is null, yet EraseShot still takes it out of group
    // 2.
    owner.Unlink();
    EXPECT_EQ(d.m_pOwner, nullptr);
    EraseShot(shots, shots.begin());
    EXPECT_TRUE(play.shotGroups[2].empty());
}

TEST(ShotObj, SheetCellsAndAnimationFrames) {
    struct Case {
        int32_t graphic, frame, x, y;
    };
    // Cells are 16 dots: 30 graphics stack down a 32-dot column, 29 at y 464, and graphic 30
    // starts the next column at x 32; frame 1 takes the right half, so 61 frame 1 is x 64 + 16 =
    // 80, y 16.
    for (const Case& c : {Case{0, 0, 0, 0}, Case{1, 1, 16, 16}, Case{29, 0, 0, 464},
                          Case{30, 0, 32, 0}, Case{61, 1, 80, 16}}) {
        int32_t x = -1, y = -1;
        ShotSheetCell(c.graphic, c.frame, x, y);
        EXPECT_EQ(x, c.x) << c.graphic;
        EXPECT_EQ(y, c.y) << c.graphic;
    }
    wftest::FakePlay play;
    cChara owner;
    cShotObj shot;
    shot.Setup(kCmdShot, cEdShot{}, owner, VolleyState{}, 1);
    std::vector<int32_t> frames;
    // Seven 0s come first, not eight, so the tick advances before it is read: ticks 8 to 15 give
    // frame 1, then 16 onward give 0 again.
    for (int i = 0; i < 18; ++i) frames.push_back(shot.DrawFrame(i == 17));
    // Eight ticks a frame, alternating for as long as the shot lives; frozen reads only.
    EXPECT_EQ(frames, (std::vector<int32_t>{0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 0, 0, 0}));
}
