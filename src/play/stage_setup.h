// Stage set-up: the running stage built anew from the stage, the palettes and the run
// state at every start of a stage (entry, retry, replay restart, miss).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

class RunEndHooks;
class StageRun;

// Which start of the stage this is.
struct StageStart {
    // The stage's settings as loaded come back (and in replay playback the replay file
    // is read again): what commands changed in the last attempt is undone.
    uint32_t reload = 0;
    uint32_t restartMusic = 0;  // 1: a fresh entry into the stage; 0: a restart within it
    bool replayPlayback = false;
    bool editorTestPlay = false;
};

// What a stage start asks of the scene around the running stage. Play's own share of every
// start is SetStage's and always done, whoever starts the stage: the shot list emptied,
// the stage drawing's lists, effects and screen colour reset, the shared tick counter and
// the key histories of every controller reset, and the per-step activity taken before and
// after the "before stage start" flows, whose victims go through their defeat result.
// What is left here belongs to the scene: its music, the replay file, its own state and
// the game's frame rate. A part left empty is not done by this start.
struct StageSceneParts {
    explicit StageSceneParts(RunEndHooks& scene) : runEnd(scene) {}

    // What a defeat before the stage starts may ask (a run end, the hero's miss).
    RunEndHooks& runEnd;
    // Replay playback reads its replay file again; false when that failed.
    std::function<bool()> reloadReplay;
    std::function<void(int32_t bgm, int32_t arg)> requestBgm;
    // The music number that plays now: the one the last music request started, whether a
    // screen or the stage asked for it (0 none).
    std::function<int32_t()> playingBgm;
    // The scene's own state at every start (its modal wait, end request, clear choice,
    // cursor stack).
    std::function<void()> resetScene;
    // The game's frame rate for this stage.
    std::function<void(int32_t fps)> setFrameRate;
};

// Builds the running stage from g_Stage (the working stage of the run) in the game's
// order. An allocation failure shows "メモリ不足により、ステージの初期設定に失敗しました！"
// and closes the game; the stage is left as far as it was built. A quit asked while it sets
// up stops it at the next look (SetUpWalk) and leaves the stage empty.
void SetStage(StageRun& run, const StageStart& start, const StageSceneParts& parts);

// The walks of set-up whose length grows with the stage. Each looks at the program's quit
// request as it starts and every 256 characters after (the placements at every placement,
// which makes up to 256); at a quit the set-up stops there and leaves the stage empty.
enum class SetUpWalk : uint8_t {
    kPlacements,        // the placed characters made, one placement at a time
    kGroups,            // the characters entering their groups
    kLinks,             // their links to the hero and their parents
    kActivity,          // the per-step activity, before and after the "before stage start" flows
    kBeforeStartFlows,  // the "before stage start" flows started
    kDefeats,           // the characters those flows left without hit points
};

// Test hook: while one stands, `watch` sees every look of set-up at the quit request, on the
// thread that sets up, before the look is made: the walk and how many of its entries it has
// met. A watch that posts the quit there stops the set-up at that look; one that does not
// return holds the set-up in a step that no quit stops. Several may stand at once.
class ScopedSetUpWatch {
  public:
    using Watch = std::function<void(SetUpWalk walk, size_t met)>;
    explicit ScopedSetUpWatch(Watch watch);
    ~ScopedSetUpWatch();
    ScopedSetUpWatch(const ScopedSetUpWatch&) = delete;
    ScopedSetUpWatch& operator=(const ScopedSetUpWatch&) = delete;

  private:
    Watch watch_;
};

// The rules of play for this stage start from the project's settings and the stage.
void TakePlayRules(StageRun& run);

// The update steps of a frame whose checks run: `steps` entries; with spread 0 all of
// them, else `spread` entries spread evenly from the first, the last one marked when
// fewer were.
void BuildStepMask(std::vector<uint8_t>& mask, int32_t steps, int32_t spread);
