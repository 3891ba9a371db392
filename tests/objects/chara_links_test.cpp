// Targets, parent and back-references: linking, unlinking, destruction in either order,
// explicit copies, lookup by id and removal.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "object_fakes.h"
#include "objects/chara.h"

namespace {

// A character whose last frame and held item can be watched.
class TestChara : public cChara {
  public:
    // Records each frame's argument and makes itself the current character, so the Remove test can
    // check that Remove puts the previous one back. The cast assumes the play in use is a
    // wftest::FakePlay, which that test creates first.
    int32_t RunFrame(int32_t arg) override {
        frames.push_back(arg);
        wftest::FakePlay* play = static_cast<wftest::FakePlay*>(&Play());
        play->state.currentChara = this;  // as a real frame does
        return 0;
    }
    // Returns whatever the test stored; the default nullptr means no held item.
    cItemObj* GetItemPart() override { return item; }
    std::vector<int32_t> frames;
    cItemObj* item = nullptr;
};

// The back-references of a character, oldest first.
std::vector<BackRef> Refs(cChara& c) {
    return c.Referrers(kAnyBackRef);
}

}  // namespace

TEST(CharaLinks, BackReferencesFollowEveryLink) {
    wftest::FakePlay play;
    cChara hero, a, b, c, parent;
    play.players = {&hero};
    b.SetTarget(1, &a);
    c.SetParent(&a);
    parent.SetTarget(2, &a);
    // Each back-reference names the holder and its slot, oldest first; a parent link uses
    // kBackRefParent in place of a target slot number.
    EXPECT_EQ(Refs(a), (std::vector<BackRef>{{&b, 1}, {&c, kBackRefParent}, {&parent, 2}}));
    b.SetTarget(1, &c);  // retargeting withdraws the old one; the others keep their order
    EXPECT_EQ(Refs(a), (std::vector<BackRef>{{&c, kBackRefParent}, {&parent, 2}}));
    b.SetTarget(1, &a);  // and a new one is the newest
    EXPECT_EQ(Refs(a), (std::vector<BackRef>{{&c, kBackRefParent}, {&parent, 2}, {&b, 1}}));
    parent.SetTarget(2, nullptr);
    b.SetTarget(1, &c);
    EXPECT_EQ(Refs(a), (std::vector<BackRef>{{&c, kBackRefParent}}));
    EXPECT_EQ(Refs(c), (std::vector<BackRef>{{&b, 1}}));

    // Linking twice leaves one back-reference on the hero and one on the parent, so a repeated
    // call adds no duplicate; slot 0 gets the play's player.
    for (int i = 0; i < 2; ++i) a.LinkHeroAndParent(&parent);
    EXPECT_EQ(a.m_vTargets[0], &hero);
    EXPECT_EQ(a.m_pParent, &parent);
    EXPECT_EQ(Refs(hero), (std::vector<BackRef>{{&a, 0}}));
    EXPECT_EQ(Refs(parent), (std::vector<BackRef>{{&a, kBackRefParent}}));

    cChara* aimed = &a;
    cChara* owned = &a;
    // After RemoveShotRef only the aim registration stays, so Unlink clears aimed and leaves owned
    // pointing at a.
    a.AddShotRef(&aimed, kShotRefAim);
    a.AddShotRef(&owned, kShotRefOwner);
    a.RemoveShotRef(&owned);
    a.SetTarget(3, &a);  // a character may aim at itself
    // Unlink drops both directions: a's four target slots and parent, c's parent pointer to a, and
    // every back-reference a left on others, its own slot 3 included.
    a.Unlink();
    EXPECT_EQ(c.m_pParent, nullptr);
    EXPECT_EQ(aimed, nullptr);
    EXPECT_EQ(owned, &a);
    EXPECT_EQ(a.m_vTargets, std::vector<cChara*>(4, nullptr));
    EXPECT_EQ(a.m_pParent, nullptr);
    EXPECT_TRUE(!a.PointedAt() && !hero.PointedAt() && !parent.PointedAt());
    EXPECT_EQ(b.m_vTargets[1], &c);  // links that never involved a stay
}

TEST(CharaLinks, DestroyingEitherSideLeavesNoDanglingPointer) {
    // Holder and target point at each other, through target slot 2 one way and the parent the
    // other; either order of destruction must clear the survivor's pointer and its back-reference.
    for (bool targetFirst : {true, false}) {
        SCOPED_TRACE(targetFirst);
        auto holder = std::make_unique<cChara>();
        auto target = std::make_unique<cChara>();
        holder->SetTarget(2, target.get());
        target->SetParent(holder.get());
        if (targetFirst) {
            target.reset();
            EXPECT_EQ(holder->m_vTargets[2], nullptr);
            EXPECT_FALSE(holder->PointedAt());
        } else {
            holder.reset();
            EXPECT_EQ(target->m_pParent, nullptr);
            EXPECT_FALSE(target->PointedAt());
        }
    }
}

TEST(CharaLinks, CopiesRegisterThemselvesAndRebindTheirFlows) {
    wftest::FakePlay play;
    cChara target, parent, watcher, source;
    cCharaDef def;
    def.m_vFlows.resize(2);
    def.m_vFlows[1].m_vCmds.resize(3);
    source.Setup(&def, 0, 0, 0, 0, 0);
    source.BuildFlows(source.m_Def.m_vFlows, 0, -1);
    source.SetTarget(2, &target);
    source.SetParent(&parent);
    watcher.SetTarget(0, &source);
    {
        cChara copy;
        // CopyFrom registers the copied target and parent links under the copy, after the
        // source's, but takes over none of the links pointing at the source.
        copy.CopyFrom(source);
        EXPECT_EQ(copy.m_vTargets[2], &target);
        EXPECT_EQ(Refs(target), (std::vector<BackRef>{{&source, 2}, {&copy, 2}}));
        EXPECT_EQ(Refs(parent),
                  (std::vector<BackRef>{{&source, kBackRefParent}, {&copy, kBackRefParent}}));
        EXPECT_FALSE(copy.PointedAt());  // the watcher points at the source only
        // The copy's flow runs point into its own m_Def, down to single commands, not into the
        // source's.
        EXPECT_EQ(copy.m_vFlowRuns[1].m_pFlow, &copy.m_Def.m_vFlows[1]);
        EXPECT_EQ(copy.m_vFlowRuns[1].m_vCmds[2].m_pCmd, &copy.m_Def.m_vFlows[1].m_vCmds[2]);
    }
    // The copy is gone and took only its own links with it.
    EXPECT_EQ(Refs(target), (std::vector<BackRef>{{&source, 2}}));
    EXPECT_EQ(watcher.m_vTargets[0], &source);
    EXPECT_EQ(Refs(source), (std::vector<BackRef>{{&watcher, 0}}));
}

TEST(CharaLinks, FindCharaByIdLooksAtPlayersFirst) {
    wftest::FakePlay play;
    cChara p, s1, s2;
    // Id 5 appears twice: a player wins over a stage character with the same id, and an unknown id
    // gives nullptr.
    p.m_nId = 5, s1.m_nId = 7, s2.m_nId = 5;
    play.players = {&p};
    play.stageCharas = {&s1, &s2};
    EXPECT_EQ(FindCharaById(5), &p);
    EXPECT_EQ(FindCharaById(7), &s1);
    EXPECT_EQ(FindCharaById(9), nullptr);
}

TEST(CharaLinks, RemoveScoresHandsOverAndVanishes) {
    struct Case {
        const char* name;
        int32_t score, value;
        uint32_t stageOver;
        bool item;
        int pickUp;
        int32_t result, expectedScore;
    };
    // The score is clamped to 0..999999: 100 + 50 = 150, 30 - 50 gives 0, 999990 + 50 gives
    // 999999. A result of 1, from stage over 1 or a pick-up returning 1, keeps the character: it
    // is not marked removed and its parent stays pointed at.
    const Case cases[] = {
        {"plain", 100, 50, 0, false, 0, 0, 150},
        {"negative score stops at 0", 30, -50, 0, false, 0, 0, 0},
        {"score stops at 999999", 999990, 50, 0, false, 0, 0, 999999},
        {"stage over", 0, 10, 1, false, 0, 1, 10},
        {"a miss asked for is no stage over", 0, 10, 2, false, 0, 0, 10},
        {"held item ends the run", 0, 0, 0, true, 1, 1, 0},
        {"held item taken", 0, 0, 0, true, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        wftest::FakePlay play;
        wftest::RecordingFlows flows;
        cChara hero, other, parent;
        play.players = {&hero};
        play.score = c.score;
        play.state.stageOver = c.stageOver;
        flows.pickUpResult = c.pickUp;
        play.state.currentChara = &other;  // removed inside another character's flow
        TestChara chara;
        int dummy = 0;
        if (c.item) chara.item = reinterpret_cast<cItemObj*>(&dummy);
        chara.m_Def.m_nScore = static_cast<uint32_t>(c.value);
        chara.SetParent(&parent);
        EXPECT_EQ(chara.Remove(), c.result);
        EXPECT_EQ(play.score, c.expectedScore);
        // In every case, those returning 1 included, Remove runs one frame with argument 1 and
        // starts flow 3 first.
        EXPECT_EQ(chara.frames, std::vector<int32_t>{1});
        EXPECT_EQ(flows.starts.at(0), (wftest::RecordingFlows::Start{&chara, 3, nullptr, 0}));
        EXPECT_EQ(play.state.currentChara, &other);
        // A held item goes to pick-up once, with the hero as second value, and the pick-up result
        // decides whether Remove returns 1.
        EXPECT_EQ(flows.pickUps.size(), c.item ? 1u : 0u);
        if (c.item) {
            EXPECT_EQ(flows.pickUps[0].second, &hero);
        }
        EXPECT_EQ(chara.m_bRemoved, c.result ? 0u : 1u);
        EXPECT_EQ(parent.PointedAt(), c.result != 0);
    }
}
