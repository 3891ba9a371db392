// The running stage as the game objects see it, and what every stage start puts back.
#include "play/stage_run.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <tuple>
#include <vector>

#include "data/save_data.h"
#include "data/stage_file.h"
#include "objects/map_cell.h"
#include "play/stage_flows.h"
#include "support/stage_harness.h"

namespace {

// Starts a stage, dirties the play state by hand, then starts it again to check that the second
// start clears that state while the run-start snapshots survive.
TEST(StageRun, EveryStartPutsThePlayStateBack) {
    cStage stage;
    // The map adds ten blocks on each side: 40 + 20 = 60 columns and 15 + 20 = 35 rows, with each
    // block 32 dots, so 35 x 60 = 2,100 cells.
    stage.m_anSize[0] = 40, stage.m_anSize[3] = 15;
    StageRun run;
    // With 3 as the second argument the run has three shot groups; the start with 0 below leaves
    // one.
    run.StartStage(stage, 3);
    EXPECT_EQ(std::make_tuple(run.state.mapColumns, run.state.stageWidth, run.state.stageHeight,
                              run.shotGroups.size()),
              std::make_tuple(60, 60 * 32, 35 * 32, size_t{3}));
    EXPECT_EQ(run.map.cells.size(), size_t{35 * 60});

    // Any non-null address serves here, since the test only checks that the next start sets it
    // back to null.
    run.state.stageOver = 1, run.state.currentChara = reinterpret_cast<cChara*>(&run);
    run.map.m_ToggledCells.push_back(5);
    run.map.cells[0].m_nCell = 9;
    run.effects.emplace_back();
    run.CharaGroup(2).push_back(nullptr);
    // This start must empty the effects, toggled cells, character groups and cell values that were
    // set above.
    run.StartStage(stage, 0);
    EXPECT_EQ(
        std::make_tuple(run.state.stageOver, run.state.currentChara, run.effects.size(),
                        run.map.m_ToggledCells.size(), run.map.cells[0].m_nCell,
                        run.CharaGroup(2).size(), run.shotGroups.size()),
        std::make_tuple(0u, nullptr, size_t{0}, size_t{0}, uint16_t{0}, size_t{0}, size_t{1}));

    // Snapshots of the run live across stage starts.
    g_PlaySession.m_nScore = 10;
    // Two snapshots taken in turn land in the older and newer slots, and the stage start after
    // them leaves both in place.
    run.KeepRunStart();
    g_PlaySession.m_nScore = 20;
    run.KeepRunStart();
    run.StartStage(stage, 0);
    EXPECT_EQ(std::make_tuple(run.runStartOlder.m_nScore, run.runStartNewer.m_nScore),
              std::make_tuple(10, 20));
    g_PlaySession.m_nScore = 0;
    // Score() returns a reference to the session's own score, not a copy, as the matching
    // addresses show.
    EXPECT_EQ(&run.Score(), &g_PlaySession.m_nScore);
}

// What the objects read of the running stage, given by a stage start and its first frames
// as the stage-play scene runs them, read through the objects' own door to the stage.
TEST(StageRun, AStagePlayedGivesTheObjectsTheValuesTheyRead) {
    using Values = std::vector<int64_t>;
    // Each case builds on a fresh stage, runs its frames through a harness, then reads values
    // through Play() and compares them as one list.
    struct Case {
        const char* name;
        std::function<void(cStage&)> build;  // on a stage of 60 x 20 blocks, hero at (5, 17)
        int frames;
        std::function<Values()> read;
        Values expected;
    };
    // Places a character seven blocks to the right of the hero, on the same row.
    const auto enemy = [](cStage& s) -> cCharaDef& { return wftest::PlaceChara(s, 12, 17, 10); };
    const Case cases[] = {
        {"map geometry: rows of 80 columns, the stage 10 blocks in",
         [](cStage&) {},
         1,
         [] {
             PlayState& st = Play().State();
             const int64_t cells = static_cast<int64_t>(Play().MapCells().size());
             // With the map's origin at (10, 10), row 29 is the stage's last row (10 + 20 - 1) and
             // column 10 is its first; the built stage has contact 1 there.
             const int64_t floor = MapCellAt(Play().MapCells(), st.mapColumns, 10, 29).m_nContact;
             return Values{st.mapColumns,  st.originX, st.originY, st.stageWidth,
                           st.stageHeight, cells,      floor};
         },
         {80, 10, 10, 80 * 32, 40 * 32, 40 * 80, 1}},
        {"three update steps a frame: the last one's number",
         [](cStage& s) { s.m_nHitLevel = 3; },
         1,
         [] { return Values{Play().State().frame}; },
         {3}},
        {"an enemy's shot: its id counted, in the list and its group",
         [&](cStage& s) {
             // The shot comes first and a wait of 120 follows, so the two frames run give exactly
             // one shot.
             enemy(s).m_vFlows = {
                 wftest::Always({wftest::Shot(30, 1, 1), wftest::Command(kCmdWait, 120)})};
         },
         2,
         [] {
             return Values{Play().State().shotIdCounter,
                           static_cast<int64_t>(Play().Shots().size()),
                           static_cast<int64_t>(Play().ShotGroup(1).size())};
         },
         {1, 1, 1}},
        {"the hero first, each character in the list of its map value",
         [&](cStage& s) { enemy(s).m_nMapValue = 3; },
         1,
         [] {
             // The enemy is the first character after the hero, so it carries id 1; a result of -1
             // would mean it was not found.
             const cChara* found = Play().FindChara([](cChara& c) { return c.m_nId == 1; });
             return Values{static_cast<int64_t>(Play().CharaGroup(0).size()),
                           static_cast<int64_t>(Play().CharaGroup(3).size()), Play().Hero()->m_nId,
                           found ? found->m_nMapValue : -1};
         },
         {1, 1, 0, 3}},
        {"a defeat's score; nothing current between frames",
         [&](cStage& s) {
             // Its flow empties its hit points, so after two frames its score of 7 has become the
             // run's score.
             cCharaDef& e = enemy(s);
             e.m_nScore = 7;
             e.m_vFlows = {wftest::CodeFlow(0, "my.hp = 0")};
         },
         2,
         [] {
             const PlayState& st = Play().State();
             return Values{Play().Score(), st.currentChara != nullptr, st.currentCmd != nullptr,
                           st.currentFlow != nullptr, st.itemCommand};
         },
         {7, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A 60 x 20 stage with the hero at block (5, 17), placed on the map at origin (10, 10),
        // which gives 80 x 40 cells.
        cStage stage = wftest::MakeStage(60, 20, 5, 17);
        c.build(stage);
        wftest::StageHarness h(stage, wftest::RunKind::kStory);
        h.Run(c.frames);
        EXPECT_EQ(c.read(), c.expected);
    }
}

}  // namespace
