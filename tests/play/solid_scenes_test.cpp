// Block characters in any number, held to what the player must see of them. Seeded random
// stages of walls, pens, platforms, lifts, crushers, crates, walkers, blocks that glide and
// stop at solids and blocks that pass through them, and dispensers summoning crates, are
// written as the files store them and played through the stage loader, the set-up and the
// play frame at hit levels 1, 5, 10 and 15, with their placements listed forward and
// reversed. After every update step the positions and removals alone are judged:
//   1. nothing inside: no block character that stops at solids is a dot or more inside
//      another block character or a map wall (placed inside each other, they part);
//   2. nothing climbs: one under gravity (none of them jumps) rises only with a solid under
//      it that rises, or steps up less than half its height onto a solid; a pile in a pen
//      never grows above the highest place one of its crates was put, nor leaves the pen;
//   3. a pile crushes none of its own: one that stops at solids is removed only where a
//      chain of bodies touching each other reaches a moving solid that passes through
//      blocks; none is driven back along its walk (a crate: moved at all) but by such a
//      solid; pressed or piled, none shivers (its drawn place A, B, A in three frames)
//      where no such solid touches its heap;
//   4. nothing leaves the stage but by falling through a hole in the floor;
//   5. the two list orders play alike: every character, matched by placement (characters
//      alike placed in one cell as a set), is in the same place after every frame.
// WRENFOLD_SOLID_SCENES=N plays N scenes (default kDefaultScenes, and kOnceBroken beside
// them), WRENFOLD_SOLID_SEED=S starts their seeds at S, WRENFOLD_SOLID_TRACE=F:T prints
// every place after every step of frames F to T. A failing scene prints its stage, the
// level, and the frame and step at which each rule first broke in each order.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "data/cmd_types.h"
#include "play/play_frame.h"
#include "play/stage_run.h"
#include "support/stage_harness.h"

// A namespace of its own: the test programs are compiled as batches of files, and these
// names are common ones (Play is the play layer's too).
namespace {
namespace scenes {

using wftest::CmdSpec;
using wftest::DefKind;
using wftest::DefSpec;
using wftest::StageSpec;

// ---- Scenes ------------------------------------------------------------------------------

// The stage: 20 x 15 blocks (one screen), a ceiling, a floor and walls at both ends; the
// hero shut in the pocket of columns 1 and 2; all the rest in columns 4 to 18.
constexpr int kW = 20, kH = 15, kFloor = kH - 1, kFirstCol = 4, kLastCol = kW - 2;
constexpr int kDefaultScenes = 48;
// Seeds beyond those whose scenes once broke a rule in a meeting none of the first ones
// plays: the tests play them as well (a longer run, asked for by seed, plays its range only).
constexpr uint64_t kOnceBroken[] = {50,  55,  85,  96,  106, 111, 139, 140, 151, 154, 155,
                                    160, 163, 202, 207, 210, 217, 218, 224, 262, 274, 302,
                                    305, 307, 319, 332, 367, 389, 391, 407, 417, 538};

enum class Kind {
    kCrate,     // under gravity, no walk
    kWalker,    // under gravity, walking straight on
    kStopper,   // gliding straight on, stopping at blocks and block characters
    kPlatform,  // passes through blocks (so do the rest): still
    kGlider,    // back and forth across
    kLift,      // up and down
    kCrusher,   // down fast, up slowly
};
const char* const kKindNames[] = {"crate",  "walker", "stopper", "platform",
                                  "glider", "lift",   "crusher"};

bool StopsAtSolids(Kind k) {
    return k == Kind::kCrate || k == Kind::kWalker || k == Kind::kStopper;
}
bool UnderGravity(Kind k) {
    return k == Kind::kCrate || k == Kind::kWalker;
}

constexpr uint8_t kLeft = 2, kRight = 3, kUp = 6, kDown = 7;

struct Piece {
    Kind kind;
    int x, y;
    uint8_t dir = 0;  // kLeft .. kDown; 0 for none
    int speed = 0;    // tenths of a dot a frame
    int tenths = 0;   // a glider's, lift's or crusher's run one way, tenths of a second
    int pen = -1;     // the pen it was put in
};

// A flier over the spot summoning a walker every half second.
struct Dispenser {
    int x, y;
    uint8_t dir;
    int speed;
    int pen = -1;
};

// Two walls from the floor up to row `top`; the space between, from row `top` down, is the
// pen's. Nothing that passes through blocks enters it.
struct Pen {
    int left, right, top;
};

struct Scene {
    uint64_t seed = 0;
    int frames = 0;
    std::vector<std::string> map;  // rows of '#' (a solid block) and '.'
    std::vector<Pen> pens;
    std::vector<Piece> pieces;
    std::vector<Dispenser> dispensers;

    bool Solid(int x, int y) const {
        return x >= 0 && x < kW && y >= 0 && y < kH && map[size_t(y)][size_t(x)] == '#';
    }
};

// Integers from a seeded engine whose sequence no platform changes.
class Dice {
  public:
    explicit Dice(uint64_t seed) : engine_(seed) {}
    int In(int lo, int hi) { return lo + int(engine_() % uint64_t(hi - lo + 1)); }
    bool Chance(int percent) { return In(1, 100) <= percent; }
    template <class T>
    T Of(std::initializer_list<T> list) {
        return list.begin()[In(0, int(list.size()) - 1)];
    }

  private:
    std::mt19937_64 engine_;
};

// What the generator has given each cell: a pen's ('p'), a piece placed ('c').
class Layout {
  public:
    explicit Layout(Scene& s) : s_(s), use_(kH, std::string(kW, '.')) {}
    bool Free(int x, int y) const {
        return x >= kFirstCol && x <= kLastCol && y >= 1 && y < kFloor && !s_.Solid(x, y) &&
               use_[size_t(y)][size_t(x)] == '.';
    }
    bool PenFree(int x0, int y0, int x1, int y1) const {
        for (int y = std::max(y0, 0); y <= std::min(y1, kFloor); ++y)
            for (int x = std::max(x0, 0); x <= std::min(x1, kW - 1); ++x)
                if (use_[size_t(y)][size_t(x)] == 'p') return false;
        return true;
    }
    void Mark(int x, int y, char what) { use_[size_t(y)][size_t(x)] = what; }
    // Whether one more placed in the row at (x, y) leaves room for all placed there to stand
    // side by side between the walls: placed inside each other they part aside, and more
    // than the row holds could only part by climbing onto one another or leaving it. (A
    // stage made so has no sound outcome; none is made.) Counts the one asked for.
    bool RoomInRow(int x, int y) {
        int from = x, to = x;
        while (from > 0 && !s_.Solid(from - 1, y)) --from;
        while (to < kW - 1 && !s_.Solid(to + 1, y)) ++to;
        int& count = inRow_[{y, from}];
        if (count >= to - from + 1) return false;
        ++count;
        return true;
    }

  private:
    Scene& s_;
    std::vector<std::string> use_;
    std::map<std::pair<int, int>, int> inRow_;
};

// A run of `tenths` at `speed` in whole blocks, rounded up.
int Blocks(int speed, int tenths) {
    return (speed * tenths * 6 / 10 + 31) / 32;
}

void AddPens(Scene& s, Layout& l, Dice& d) {
    for (int n = d.In(0, 2); n > 0; --n) {
        const int inner = d.In(2, 6);
        const int left = d.In(kFirstCol, kLastCol - inner - 1), right = left + inner + 1;
        const int top = kFloor - d.In(3, 12);
        if (!l.PenFree(left - 1, top - 1, right + 1, kFloor)) continue;
        for (int y = top; y < kFloor; ++y) s.map[size_t(y)][size_t(left)] = '#';
        for (int y = top; y < kFloor; ++y) s.map[size_t(y)][size_t(right)] = '#';
        for (int y = top - 1; y < kFloor; ++y)
            for (int x = left; x <= right; ++x) l.Mark(x, y, 'p');
        const int pen = int(s.pens.size());
        s.pens.push_back({left, right, top});
        // Walkers, crates and now and then a stopper below the walls' top, or a dispenser.
        if (top + 1 < kFloor && d.Chance(40)) {
            const uint8_t dir = d.Of({kLeft, kRight});
            s.dispensers.push_back(
                {d.In(left + 1, right - 1), top + 1, dir, d.Of({5, 10, 10, 20, 30}), pen});
        }
        for (int k = d.In(1, inner * 3); k > 0 && top + 1 < kFloor; --k) {
            Piece p{d.Chance(60)   ? Kind::kWalker
                    : d.Chance(80) ? Kind::kCrate
                                   : Kind::kStopper,
                    d.In(left + 1, right - 1), d.In(top + 1, kFloor - 1)};
            p.pen = pen;
            if (!l.RoomInRow(p.x, p.y)) continue;
            if (p.kind != Kind::kCrate) p.dir = d.Of({kLeft, kRight});
            p.speed = p.kind == Kind::kCrate ? 0 : d.Of({3, 5, 10, 15, 20, 40, 60});
            s.pieces.push_back(p);
        }
    }
}

void AddWalls(Scene& s, Layout& l, Dice& d) {
    for (int n = d.In(0, 3); n > 0; --n) {
        const int x = d.In(kFirstCol, kLastCol);
        const bool standing = d.Chance(50);
        const int length = d.In(1, 4);
        const int y = standing ? kFloor - 1 : d.In(5, 11);
        for (int k = 0; k < length; ++k)
            if (l.Free(standing ? x : x + k, standing ? y - k : y))
                s.map[size_t(standing ? y - k : y)][size_t(standing ? x : x + k)] = '#';
    }
    if (d.Chance(30)) {
        const int x = d.In(kFirstCol, kLastCol);
        if (l.PenFree(x, kFloor, x, kFloor)) s.map[size_t(kFloor)][size_t(x)] = '.';
    }
}

// A solid that passes through blocks, its whole run clear of the pens and inside columns
// 4 to 18 and rows 2 to 13 (a crusher's down into the floor).
bool AddPasser(Scene& s, Layout& l, Dice& d, Kind kind) {
    Piece p{kind, d.In(kFirstCol, kLastCol), d.In(2, kFloor - 1)};
    int x0 = p.x, x1 = p.x, y0 = p.y, y1 = p.y;
    switch (kind) {
        case Kind::kGlider:
            p.dir = d.Of({kLeft, kRight});
            p.speed = d.Of({5, 10, 20, 30});
            p.tenths = d.In(5, 20);
            (p.dir == kLeft ? x0 : x1) += (p.dir == kLeft ? -1 : 1) * Blocks(p.speed, p.tenths);
            break;
        case Kind::kLift:
            p.dir = kUp;
            p.speed = d.Of({5, 10, 20});
            p.tenths = d.In(5, 20);
            y0 -= Blocks(p.speed, p.tenths);
            break;
        case Kind::kCrusher:
            // From its row down to the floor's in a fraction of a second, then back.
            p.dir = kDown;
            p.speed = 40;
            p.y = d.In(2, 9);
            p.tenths = ((kFloor - 1 - p.y) * 32 * 10 + 239) / 240;
            y0 = p.y, y1 = p.y + Blocks(p.speed, p.tenths);
            break;
        default:
            break;
    }
    if (x0 < kFirstCol || x1 > kLastCol || y0 < 2 || y1 > kFloor - (kind != Kind::kCrusher) ||
        s.Solid(p.x, p.y) || !l.PenFree(x0, y0, x1, y1))
        return false;
    s.pieces.push_back(p);
    return true;
}

Scene MakeScene(uint64_t seed) {
    Scene s;
    s.seed = seed;
    Dice d(seed);
    s.map.assign(kH, std::string(kW, '.'));
    for (int x = 0; x < kW; ++x) s.map[0][size_t(x)] = s.map[kFloor][size_t(x)] = '#';
    for (int y = 0; y < kFloor; ++y)
        for (int x : {0, 3, kW - 1}) s.map[size_t(y)][size_t(x)] = '#';
    Layout l(s);
    AddPens(s, l, d);
    AddWalls(s, l, d);
    for (int n = d.In(0, 4); n > 0; --n)
        AddPasser(s, l, d, d.Of({Kind::kPlatform, Kind::kGlider, Kind::kLift, Kind::kCrusher}));
    // The rest, a few or many; some in a cell that another was put in.
    const int size = d.Of({0, 0, 1, 1, 2});
    const int free = size == 0 ? d.In(2, 8) : size == 1 ? d.In(9, 25) : d.In(26, 60);
    std::vector<size_t> placed;
    for (int n = 0; n < free && int(s.pieces.size()) < 60; ++n) {
        const int pick = d.In(1, 100);
        const Kind kind = pick <= 30   ? Kind::kCrate
                          : pick <= 70 ? Kind::kWalker
                          : pick <= 90 ? Kind::kStopper
                                       : Kind::kGlider;
        if (kind == Kind::kGlider) {
            AddPasser(s, l, d, kind);
            continue;
        }
        Piece p{kind, d.In(kFirstCol, kLastCol), d.In(1, kFloor - 1)};
        if (!placed.empty() && d.Chance(15)) {
            const Piece& other = s.pieces[placed[size_t(d.In(0, int(placed.size()) - 1))]];
            p.x = other.x, p.y = other.y;
        } else if (!l.Free(p.x, p.y)) {
            continue;
        }
        if (!l.RoomInRow(p.x, p.y)) continue;
        if (kind == Kind::kWalker) p.dir = d.Of({kLeft, kRight});
        if (kind == Kind::kStopper) p.dir = d.Of({kLeft, kRight, kUp, kDown});
        if (kind != Kind::kCrate) p.speed = d.Of({3, 5, 10, 15, 20, 30, 40, 60});
        l.Mark(p.x, p.y, 'c');
        placed.push_back(s.pieces.size());
        s.pieces.push_back(p);
    }
    if (d.Chance(20)) {
        const int x = d.In(kFirstCol, kLastCol), y = d.In(1, 6);
        if (l.Free(x, y)) s.dispensers.push_back({x, y, d.Of({kLeft, kRight}), d.Of({5, 10, 20})});
    }
    s.frames = d.In(240, 480);
    return s;
}

std::string DescribePiece(const Piece& p) {
    std::ostringstream o;
    o << kKindNames[int(p.kind)] << " at (" << p.x << ", " << p.y << ")";
    if (p.dir) {
        static const char* const dirs[] = {"", "", "left", "right", "", "", "up", "down"};
        o << " " << dirs[p.dir] << " at " << p.speed / 10.0 << " dots a frame";
    }
    if (p.tenths) o << " for " << p.tenths / 10.0 << " s each way";
    if (p.pen >= 0) o << " in pen " << p.pen;
    return o.str();
}

std::string Describe(const Scene& s, int32_t level, bool reversed) {
    std::ostringstream o;
    o << "seed " << s.seed << ", hit level " << level << ", placements listed "
      << (reversed ? "reversed" : "forward") << ", " << s.frames << " frames\n";
    for (int y = 0; y < kH; ++y) {
        std::string row = s.map[size_t(y)];
        if (y == kFloor - 1) row[1] = 'H';
        o << "  " << (y < 10 ? " " : "") << y << " " << row << "\n";
    }
    for (size_t i = 0; i < s.pens.size(); ++i)
        o << "  pen " << i << ": walls at columns " << s.pens[i].left << " and " << s.pens[i].right
          << " up to row " << s.pens[i].top << "\n";
    for (size_t i = 0; i < s.pieces.size(); ++i)
        o << "  #" << i << " " << DescribePiece(s.pieces[i]) << "\n";
    for (size_t i = 0; i < s.dispensers.size(); ++i) {
        const Dispenser& d = s.dispensers[i];
        o << "  dispenser " << i << " at (" << d.x << ", " << d.y << "): a walker "
          << (d.dir == kLeft ? "left" : "right") << " at " << d.speed / 10.0
          << " dots a frame every half second";
        if (d.pen >= 0) o << ", in pen " << d.pen;
        o << "\n";
    }
    return o.str();
}

// ---- The stage as the files store it -----------------------------------------------------

// Every placement carries its index + 1 as the character number searches select by (nothing
// here searches); a dispenser's walkers carry kSummonedTag + its index.
constexpr uint32_t kSummonedTag = 90;

CmdSpec Timed(int8_t type, int tenths) {
    CmdSpec cmd = wftest::Cmd(type);
    cmd.useTime = static_cast<uint16_t>(tenths);
    return cmd;
}

CmdSpec Move(uint8_t dir, int speed, int tenths) {
    CmdSpec cmd = Timed(kCmdStraightMove, tenths);
    cmd.hasMove = true;
    cmd.move.values = {{"dir", dir}, {"speed", speed}};
    return cmd;
}

uint8_t Back(uint8_t dir) {
    return dir == kLeft ? kRight : dir == kRight ? kLeft : dir == kUp ? kDown : kUp;
}

std::vector<wftest::FlowSpec> Flows(const Piece& p) {
    switch (p.kind) {
        case Kind::kWalker:
        case Kind::kStopper:
            return {wftest::Flow(0, {Move(p.dir, p.speed, 100)})};
        case Kind::kGlider:
        case Kind::kLift:
            return {wftest::Flow(
                0, {Move(p.dir, p.speed, p.tenths), Move(Back(p.dir), p.speed, p.tenths)})};
        case Kind::kCrusher:
            return {wftest::Flow(0, {Timed(kCmdWait, 10), Move(kDown, p.speed, p.tenths),
                                     Timed(kCmdWait, 5), Move(kUp, 10, p.tenths * 4)})};
        default:
            return {};
    }
}

void MakeBlockChara(DefSpec& def, Kind kind, uint32_t tag) {
    def.values["blockChara"] = 1;
    def.values["moveType"] = UnderGravity(kind) ? 0 : kind == Kind::kStopper ? 2 : 1;
    def.values["charaId"] = tag;
    def.values["appearMode"] = 3;
}

StageSpec StageOf(const Scene& s, int32_t level, bool reversed) {
    StageSpec spec = wftest::StoredStage(kW, kH, 1, kFloor - 1);
    spec.values["m_nHitLevel"] = level;
    spec.blocks.clear();
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x)
            if (s.Solid(x, y))
                spec.blocks.push_back(wftest::Def(DefKind::Block, int16_t(x), int16_t(y),
                                                  {{"cell", 1}, {"contact", 1}}));
    for (size_t i = 0; i < s.pieces.size(); ++i) {
        const Piece& p = s.pieces[i];
        DefSpec& def = wftest::StoredChara(spec, int16_t(p.x), int16_t(p.y), 10);
        MakeBlockChara(def, p.kind, uint32_t(i + 1));
        def.flows = Flows(p);
    }
    for (size_t i = 0; i < s.dispensers.size(); ++i) {
        const Dispenser& d = s.dispensers[i];
        DefSpec walker =
            wftest::Def(DefKind::Chara, 0, 0, {{"cell", 1}, {"side", 1}, {"maxHP", 10}});
        walker.placement = ~0u;
        MakeBlockChara(walker, Kind::kWalker, kSummonedTag + uint32_t(i));
        walker.flows = {wftest::Flow(0, {Move(d.dir, d.speed, 100)})};
        spec.palCharas.push_back(walker);
        // Over the spot, facing left: the summon's offset puts the walker where it hovers.
        CmdSpec summon = Timed(kCmdSummonChara, 0);
        summon.hasShot = true;
        summon.shot.values = {{"count", 1},    {"pattern", 1},
                              {"size", 1},     {"bank", 1},
                              {"offsetX", 32}, {"defIndex", double(spec.palCharas.size() - 1)}};
        DefSpec& flier = wftest::StoredChara(spec, int16_t(d.x), int16_t(d.y), 10);
        flier.values["moveType"] = 1;
        flier.values["appearMode"] = 3;
        flier.flows = {wftest::Flow(0, {summon, Timed(kCmdWait, 5)})};
    }
    if (reversed) std::reverse(spec.charas.begin() + 1, spec.charas.end());
    return spec;
}

// ---- What the player sees ----------------------------------------------------------------

struct Box {
    double l = 0, t = 0, r = 0, b = 0;
};

// The dot an edge is drawn on.
int Dot(double v) {
    return int(std::floor(v));
}
// Two bodies touch with the first dot of one a dot past the last of the other; a body stands
// within its last dot of a wall, as the map holds it. Inside is a dot deeper than touching:
// where their spans meet.
bool Inside(const Box& a, const Box& b) {
    return a.l <= b.r && b.l <= a.r && a.t <= b.b && b.t <= a.b;
}
bool ShareColumns(const Box& a, const Box& b) {
    return Dot(a.l) <= Dot(b.r) && Dot(b.l) <= Dot(a.r);
}
// Within `gap` dots of each other (touching bodies are a dot apart edge to edge).
bool Near(const Box& a, const Box& b, double gap) {
    return a.l - gap <= b.r && b.l - gap <= a.r && a.t - gap <= b.b && b.t - gap <= a.b;
}
Box Union(const Box& a, const Box& b) {
    return {std::min(a.l, b.l), std::min(a.t, b.t), std::max(a.r, b.r), std::max(a.b, b.b)};
}

// The map lies ten blocks in from the stage's corner.
int Cell(double dots) {
    return Dot(dots) / 32 - 10;
}
double Dots(int cells) {
    return (cells + 10) * 32.0;
}

struct Seen {
    bool present = false;
    Box box;
};

// Who is who: the placement's index, or a dispenser's walker by the order they came.
struct Who {
    Kind kind;
    uint8_t dir;
    int pen;
    int group;  // characters alike placed in one cell share one; everyone else their own
    int dispenser = -1, nth = 0;  // a dispenser's walker: its and the how many-th
};

enum Rule { kInside, kClimbs, kPile, kLeaves, kOrders, kRules };
const char* const kRuleNames[kRules] = {"1 nothing inside", "2 nothing climbs",
                                        "3 a pile stands still and crushes no one",
                                        "4 nothing leaves the stage", "5 the two orders alike"};

struct Break {
    bool broke = false;
    uint32_t frame = 0, step = 0;
    std::string what;
};

// One play of a scene, judged step by step.
class Play {
  public:
    Play(const Scene& s, int32_t level, bool reversed)
        : s_(s), level_(level), reversed_(reversed) {}
    // Every character's place after every step of these frames, printed.
    uint32_t traceFrom_ = 1, traceTo_ = 0;

    void Run();
    std::vector<Break> breaks = std::vector<Break>(kRules);
    std::vector<Who> who;
    // The places after every frame, by who (the first: before the first step).
    std::vector<std::vector<Seen>> frames;

  private:
    void Observe(StageRun& run);
    void Judge(uint32_t frame, uint32_t step);
    void Fail(Rule rule, uint32_t frame, uint32_t step, const std::string& what);
    int KeyOf(const cStageChara& c);
    std::string Name(size_t k) const;
    bool ReachesPasser(size_t k, const std::vector<Seen>& at, const std::vector<Seen>& after) const;
    bool StandsOnMap(const Box& b) const;
    bool Carried(size_t k, double& least, double& most) const;

    const Scene& s_;
    int32_t level_;
    bool reversed_;
    std::map<uint32_t, int> keyOfId_;
    std::vector<int> summoned_;
    std::vector<Seen> prev_, now_;
    std::vector<double> penCeiling_;
    // Pairs put inside each other by their placements, until they have parted.
    std::vector<std::pair<size_t, size_t>> parting_;
    bool Parting(size_t k) const;
    bool PartedBeside(size_t k) const;
    std::vector<std::pair<size_t, size_t>> insideAtStart_;
    // How far each has come along its walk since it last stood where this is judged, and
    // the most and least of that.
    struct Drift {
        double at = 0, most = 0, least = 0;
    };
    std::vector<Drift> drift_;
    uint32_t steps_ = 1;  // update steps a frame
};

// Placed inside each other, two part within this many frames.
constexpr uint32_t kPartingFrames = 30;

bool Play::Parting(size_t k) const {
    return std::any_of(parting_.begin(), parting_.end(),
                       [&](const auto& p) { return p.first == k || p.second == k; });
}

// Whether two that stop at solids were inside each other at the step's start in the dot rows
// of `k`, within three bodies of it: they part in this step, and where they cannot all fit
// between the walls, those beside them make room.
bool Play::PartedBeside(size_t k) const {
    const Box& me = prev_[k].box;
    for (const auto& [i, j] : insideAtStart_) {
        const Box span = Union(prev_[i].box, prev_[j].box);
        if (Dot(span.t) <= Dot(me.b) && Dot(me.t) <= Dot(span.b) && Near(me, span, 96.0))
            return true;
    }
    return false;
}

std::string Play::Name(size_t k) const {
    std::ostringstream o;
    if (k < s_.pieces.size())
        o << "#" << k << " (" << DescribePiece(s_.pieces[k]) << ")";
    else
        o << "walker " << who[k].nth << " of dispenser " << who[k].dispenser;
    return o.str();
}

std::string Where(const Box& b) {
    std::ostringstream o;
    o.precision(6);
    o << "(" << b.l << ", " << b.t << ")-(" << b.r << ", " << b.b << ")";
    return o.str();
}

int Play::KeyOf(const cStageChara& c) {
    if (const auto it = keyOfId_.find(c.m_nId); it != keyOfId_.end()) return it->second;
    const uint32_t tag = c.m_Def.m_nCharaId;
    int key = -1;
    if (c.m_Def.m_bBlockChara && tag >= 1 && tag <= s_.pieces.size()) {
        key = int(tag - 1);
    } else if (c.m_Def.m_bBlockChara && tag >= kSummonedTag &&
               tag < kSummonedTag + s_.dispensers.size()) {
        // The n-th walker of the dispenser: keys from the pieces' end, in the order seen.
        const int n = int(tag - kSummonedTag);
        const Dispenser& d = s_.dispensers[size_t(n)];
        key = int(who.size());
        who.push_back({Kind::kWalker, d.dir, d.pen, 1000000 + n * 10000 + summoned_[size_t(n)], n,
                       summoned_[size_t(n)]});
        ++summoned_[size_t(n)];
        for (auto* v : {&prev_, &now_}) v->resize(who.size());
        if (d.pen >= 0) penCeiling_[size_t(d.pen)] = std::min(penCeiling_[size_t(d.pen)], c.m_dY);
    }
    keyOfId_[c.m_nId] = key;
    return key;
}

void Play::Observe(StageRun& run) {
    for (Seen& seen : now_) seen.present = false;
    for (const cStageChara& c : run.objects.charas) {
        if (c.m_bRemoved) continue;
        const int key = KeyOf(c);
        if (key < 0) continue;
        now_[size_t(key)] = {true, {c.m_dX, c.m_dY, c.m_dRight, c.m_dBottom}};
    }
}

bool Play::StandsOnMap(const Box& b) const {
    const int below = Dot(b.b) + 1;
    if (below % 32 != 0) return false;
    for (int x = Cell(b.l); x <= Cell(b.r); ++x)
        if (s_.Solid(x, below / 32 - 10)) return true;
    return false;
}

// Whether the body stood on others at the step's start (its bottom row right above their
// top rows, a dot or more of their columns shared; come down onto one in the step, it was in
// the air): the least and most they moved across, and standing (held back, it may ride
// less, down to none).
bool Play::Carried(size_t k, double& least, double& most) const {
    least = most = 0.0;
    bool any = false;
    for (size_t j = 0; j < who.size(); ++j) {
        const auto on = [&](const std::vector<Seen>& at) {
            const Box &me = at[k].box, &o = at[j].box;
            return j != k && at[j].present && ShareColumns(me, o) && Dot(me.b) + 1 == Dot(o.t);
        };
        if (!now_[j].present || !prev_[j].present || !on(prev_)) continue;
        const double moved = now_[j].box.l - prev_[j].box.l;
        least = std::min(least, moved), most = std::max(most, moved);
        any = true;
    }
    return any;
}

// Whether a chain of bodies touching one another leads from `k` (where it stood) to a solid
// that passes through blocks and moved in the step (anywhere on its way).
bool Play::ReachesPasser(size_t k, const std::vector<Seen>& at,
                         const std::vector<Seen>& after) const {
    std::vector<uint8_t> seen(at.size());
    std::vector<size_t> todo{k};
    seen[k] = 1;
    while (!todo.empty()) {
        const size_t i = todo.back();
        todo.pop_back();
        for (size_t j = 0; j < at.size(); ++j) {
            if (seen[j] || !at[j].present) continue;
            const bool passer = !StopsAtSolids(who[j].kind) && after[j].present &&
                                (after[j].box.l != at[j].box.l || after[j].box.t != at[j].box.t);
            if (!StopsAtSolids(who[j].kind) && !passer) continue;
            const Box reach = passer ? Union(at[j].box, after[j].box) : at[j].box;
            if (!Near(at[i].box, reach, 2.0)) continue;
            if (passer) return true;
            seen[j] = 1;
            todo.push_back(j);
        }
    }
    return false;
}

void Play::Fail(Rule rule, uint32_t frame, uint32_t step, const std::string& what) {
    // The first it broke at: the shivers are judged after the play, the rest step by step.
    Break& b = breaks[rule];
    if (b.broke && (b.frame < frame || (b.frame == frame && b.step <= step))) return;
    b = {true, frame, step, what};
}

void Play::Judge(uint32_t frame, uint32_t step) {
    drift_.resize(who.size());
    insideAtStart_.clear();
    for (size_t i = 0; i < who.size(); ++i)
        for (size_t j = i + 1; j < who.size(); ++j)
            if (prev_[i].present && prev_[j].present && StopsAtSolids(who[i].kind) &&
                StopsAtSolids(who[j].kind) && Inside(prev_[i].box, prev_[j].box))
                insideAtStart_.emplace_back(i, j);
    for (size_t k = 0; k < who.size(); ++k) {
        const Seen& was = prev_[k];
        const Seen& is = now_[k];
        const Kind kind = who[k].kind;
        const bool stops = StopsAtSolids(kind);
        if (was.present && !is.present) {
            // Gone: fallen through the floor, or pressed by a solid passing through blocks;
            // pressed by its own kind alone, crushed by them; with none near, vanished.
            if (Dot(was.box.b) >= Dots(kFloor)) continue;
            if (stops && ReachesPasser(k, prev_, now_)) continue;
            // Another near it, anywhere on its way in the step, pressed it.
            bool pressed = false;
            for (size_t j = 0; j < who.size(); ++j) {
                if (j == k || !prev_[j].present) continue;
                const Box way = now_[j].present ? Union(prev_[j].box, now_[j].box) : prev_[j].box;
                pressed = pressed || Near(was.box, way, 2.0);
            }
            Fail(stops && pressed ? kPile : kLeaves, frame, step,
                 Name(k) + " is gone from " + Where(was.box) +
                     (pressed ? " with no solid passing through blocks pressing it"
                              : " with nothing near it"));
            continue;
        }
        if (!is.present) continue;
        const Box& b = is.box;
        // 4. Nothing is out past the map's ends or above it (it is walled in).
        if (b.l < Dots(0) || b.r >= Dots(kW) || b.b < Dots(0))
            Fail(kLeaves, frame, step, Name(k) + " is outside the map at " + Where(b));
        if (!stops) continue;
        // 1. Nothing inside.
        for (int y = Cell(b.t); y <= Cell(b.b); ++y)
            for (int x = Cell(b.l); x <= Cell(b.r); ++x)
                if (s_.Solid(x, y))
                    Fail(kInside, frame, step,
                         Name(k) + " is inside the wall at (" + std::to_string(x) + ", " +
                             std::to_string(y) + "): " + Where(b));
        for (size_t j = 0; j < who.size(); ++j) {
            if (j == k || !now_[j].present || (j < k && StopsAtSolids(who[j].kind)) ||
                !Inside(b, now_[j].box))
                continue;
            const auto placed = std::find(parting_.begin(), parting_.end(),
                                          std::pair(std::min(j, k), std::max(j, k)));
            if (placed == parting_.end() || frame > kPartingFrames)
                Fail(kInside, frame, step,
                     Name(k) + " at " + Where(b) + " is inside " + Name(j) + " at " +
                         Where(now_[j].box) +
                         (placed == parting_.end() ? "" : ", placed so and never parted"));
        }
        const int pen = who[k].pen;
        if (pen >= 0) {
            const Pen& p = s_.pens[size_t(pen)];
            const double middle = (b.l + b.r) / 2;
            if (middle < Dots(p.left + 1) || middle >= Dots(p.right))
                Fail(kClimbs, frame, step, Name(k) + " left its pen: " + Where(b));
            if (UnderGravity(kind) && b.t < penCeiling_[size_t(pen)] - 1.0)
                Fail(kClimbs, frame, step,
                     Name(k) + " at " + Where(b) + " stands above the highest place a crate " +
                         "of its pen was put (top " + std::to_string(penCeiling_[size_t(pen)]) +
                         ")");
        }
        if (!was.present) continue;
        const Box& a = was.box;
        // 2. A stopper keeps to the line it glides along but where a solid passing through
        // blocks moves it (or, gliding up or down, where it parts sideways from one placed
        // inside it, or makes room for those parting beside it).
        if (kind == Kind::kStopper) {
            const bool across = who[k].dir == kLeft || who[k].dir == kRight;
            const int off = across ? Dot(b.t) - Dot(a.t) : Dot(b.l) - Dot(a.l);
            if (off != 0 && (across || (!Parting(k) && !PartedBeside(k))) &&
                !ReachesPasser(k, prev_, now_))
                Fail(kClimbs, frame, step,
                     Name(k) + " moved " + std::to_string(off) + " dots off its line, to " +
                         Where(b));
        }
        // 2. Nothing climbs: one under gravity rises with a solid under it that rises.
        if (UnderGravity(kind) && Dot(b.b) < Dot(a.b)) {
            const int rise = Dot(a.b) - Dot(b.b);
            bool lifted = false;
            for (size_t j = 0; j < who.size() && !lifted; ++j) {
                const Seen& sw = prev_[j];
                Seen si = now_[j];
                // Gone in the step (crushed as it lifted it: one removed is not seen where it
                // ended), a stopper gliding up rose as far as it glides in a step at most.
                if (!si.present && sw.present && who[j].kind == Kind::kStopper &&
                    who[j].dir == kUp) {
                    const double up = s_.pieces[j].speed / 10.0 / steps_;
                    si = {true, {sw.box.l, sw.box.t - up, sw.box.r, sw.box.b - up}};
                }
                // Under it at the step's start or at its end (it may walk off in the step).
                if (j == k || !sw.present || !si.present ||
                    (!ShareColumns(b, si.box) && !ShareColumns(a, sw.box)))
                    continue;
                const int under = Dot(si.box.t) - Dot(b.b);
                const int itsRise = Dot(sw.box.t) - Dot(si.box.t);
                // Carried up by a solid rising under it or pressing from below, or stepped up
                // onto a solid that reaches no higher than its lower half.
                lifted =
                    (under >= -rise && under <= 2 && sw.box.t > si.box.t && rise <= itsRise + 1) ||
                    (under == 1 && rise <= (b.b - b.t + 1) / 2);
            }
            if (!lifted)
                Fail(kClimbs, frame, step,
                     Name(k) + " rose " + std::to_string(rise) + " dots to " + Where(b) +
                         " with no solid under it rising");
        }
        // 3. Never driven back along its walk (a crate: never moved) but by a solid passing
        // through blocks: on the map, on block characters (less what they moved: held back
        // by others, it may take less of that, down to none), or a stopper along its line.
        // Summed while it stands so, as a creep of tenths adds up.
        // The map holds a walker at a wall within its last dot: a dot is allowed, and two on
        // block characters, which the map holds the same way.
        Drift& d = drift_[k];
        const bool along = who[k].dir == kUp || who[k].dir == kDown;
        double least = 0, most = 0;
        const bool riding = kind != Kind::kStopper && Carried(k, least, most);
        const bool standing =
            kind == Kind::kStopper || riding || (StandsOnMap(a) && StandsOnMap(b));
        if (!standing || Parting(k) || PartedBeside(k) || ReachesPasser(k, prev_, now_)) {
            d = {};
            continue;
        }
        const double sign = who[k].dir == kLeft || who[k].dir == kUp ? -1.0 : 1.0;
        const double moved = along ? b.t - a.t : b.l - a.l;
        d.at += sign * (moved - std::clamp(moved, least, most));
        d.most = std::max(d.most, d.at);
        d.least = std::min(d.least, d.at);
        const double back = kind == Kind::kCrate ? d.most - d.least : d.most - d.at;
        if (back > (riding ? 2.0 : 1.0))
            Fail(kPile, frame, step,
                 Name(k) + (kind == Kind::kCrate ? " was moved " : " was driven back ") +
                     std::to_string(back) + " dots, to " + Where(b));
    }
    // Parted once apart.
    std::erase_if(parting_, [&](const auto& p) {
        return !now_[p.first].present || !now_[p.second].present ||
               !Inside(now_[p.first].box, now_[p.second].box);
    });
}

void Play::Run() {
    const cStage stage = wftest::LoadStoredStage(StageOf(s_, level_, reversed_));
    // Who each placement is: characters alike placed in one cell are one group.
    for (size_t i = 0; i < s_.pieces.size(); ++i) {
        const Piece& p = s_.pieces[i];
        int group = int(i);
        for (size_t j = 0; j < i; ++j) {
            const Piece& q = s_.pieces[j];
            if (q.kind == p.kind && q.x == p.x && q.y == p.y && q.dir == p.dir &&
                q.speed == p.speed && q.tenths == p.tenths && q.pen == p.pen) {
                group = who[j].group;
                break;
            }
        }
        who.push_back({p.kind, p.dir, p.pen, group});
    }
    prev_.resize(who.size());
    now_.resize(who.size());
    summoned_.assign(s_.dispensers.size(), 0);
    wftest::StageHarness h(stage, wftest::RunKind::kStory);
    penCeiling_.assign(s_.pens.size(), 1e9);
    Observe(h.Run());
    for (size_t k = 0; k < who.size(); ++k)
        if (who[k].pen >= 0 && UnderGravity(who[k].kind) && now_[k].present)
            penCeiling_[size_t(who[k].pen)] =
                std::min(penCeiling_[size_t(who[k].pen)], now_[k].box.t);
    for (size_t k = 0; k < who.size(); ++k)
        for (size_t j = k + 1; j < who.size(); ++j)
            if (now_[k].present && now_[j].present &&
                (StopsAtSolids(who[k].kind) || StopsAtSolids(who[j].kind)) &&
                Inside(now_[k].box, now_[j].box))
                parting_.emplace_back(k, j);
    frames.push_back(now_);
    const uint32_t steps = uint32_t(std::max<size_t>(h.Run().stepMask.size(), 1));
    steps_ = steps;
    {
        const ScopedStepWatch watch([&](StageRun& run, uint32_t step) {
            prev_ = now_;
            Observe(run);
            Judge(h.FrameNumber(), step);
            if (traceFrom_ <= h.FrameNumber() && h.FrameNumber() <= traceTo_) {
                std::printf("%s frame %u step %u:", reversed_ ? "reversed" : "forward",
                            h.FrameNumber(), step);
                for (size_t k = 0; k < now_.size(); ++k)
                    if (now_[k].present)
                        std::printf(" #%zu (%.3f, %.3f; %.17g)", k, now_[k].box.l, now_[k].box.t,
                                    now_[k].box.b);
                std::printf("\n");
            }
        });
        for (int f = 1; f <= s_.frames; ++f) {
            if (h.Frame() != PlayFrameEnd::kPlaying) break;
            frames.push_back(now_);
        }
    }
    for (std::vector<Seen>& seen : frames) seen.resize(who.size());
    // 3. Piled or pressed, none shivers: no A, B, A of its drawn place in three frames where
    // nothing that passes through blocks touches its heap and all it stands on stands still
    // (what carries it may carry it to and fro, along the way it moves itself: one walking
    // under it carries it across, never up and down).
    const auto drawn = [](const Box& x) { return std::pair(Dot(x.l), Dot(x.t)); };
    const auto carriedToAndFro = [&](size_t k, size_t f, bool across, bool upDown) {
        std::vector<uint8_t> seen(who.size());
        std::vector<size_t> todo{k};
        while (!todo.empty()) {
            const size_t i = todo.back();
            todo.pop_back();
            for (size_t j = 0; j < who.size(); ++j) {
                if (seen[j] || j == i) continue;
                bool under = false, moved = false;
                for (size_t g = f - 2; g <= f; ++g) {
                    const Seen &me = frames[g][i], &o = frames[g][j];
                    if (!me.present || !o.present) continue;
                    under =
                        under || (Dot(me.box.b) + 1 == Dot(o.box.t) && ShareColumns(me.box, o.box));
                    const Seen& was = frames[f - 2][j];
                    moved = moved || !was.present ||
                            (across && drawn(o.box).first != drawn(was.box).first) ||
                            (upDown && drawn(o.box).second != drawn(was.box).second);
                }
                if (!under) continue;
                if (moved) return true;
                seen[j] = 1;
                todo.push_back(j);
            }
        }
        return false;
    };
    for (size_t f = 2; f < frames.size() && (!breaks[kPile].broke || f < breaks[kPile].frame); ++f)
        for (size_t k = 0; k < who.size(); ++k) {
            const Seen &a = frames[f - 2][k], &b = frames[f - 1][k], &c = frames[f][k];
            if (!StopsAtSolids(who[k].kind) || !a.present || !b.present || !c.present) continue;
            if (drawn(a.box) != drawn(c.box) || drawn(a.box) == drawn(b.box)) continue;
            if (ReachesPasser(k, frames[f - 1], frames[f]) ||
                ReachesPasser(k, frames[f - 2], frames[f - 1]) ||
                carriedToAndFro(k, f, drawn(a.box).first != drawn(b.box).first,
                                drawn(a.box).second != drawn(b.box).second))
                continue;
            const auto at = [&](const Box& x) {
                return "(" + std::to_string(drawn(x).first) + ", " +
                       std::to_string(drawn(x).second) + ")";
            };
            Fail(kPile, uint32_t(f), steps,
                 Name(k) + " shivers: drawn at " + at(a.box) + ", " + at(b.box) + ", " + at(c.box) +
                     " in frames " + std::to_string(f - 2) + " to " + std::to_string(f) + ", at " +
                     Where(c.box));
        }
}

// Where the two orders first differ: a character, matched by placement (those alike placed
// in one cell as a set), present in one only or elsewhere by more than kOrderTolerance.
constexpr double kOrderTolerance = 1.0 / 1024;

Break OrdersDiffer(const Play& a, const Play& b) {
    using Place = std::tuple<bool, double, double>;
    const auto places = [](const Play& p, size_t f) {
        std::map<int, std::vector<Place>> by;
        for (size_t k = 0; k < p.who.size(); ++k) {
            const Seen& s = p.frames[f][k];
            by[p.who[k].group].emplace_back(s.present, s.box.l, s.box.t);
        }
        for (auto& [group, list] : by) std::sort(list.begin(), list.end());
        return by;
    };
    const auto text = [](const Place& p) {
        const auto& [present, l, t] = p;
        std::ostringstream o;
        o.precision(9);
        if (present)
            o << "at (" << l << ", " << t << ")";
        else
            o << "gone";
        return o.str();
    };
    for (size_t f = 0; f < std::min(a.frames.size(), b.frames.size()); ++f) {
        auto pa = places(a, f), pb = places(b, f);
        for (auto& [group, xs] : pa) {
            std::vector<Place>& ys = pb[group];
            ys.resize(xs.size());
            for (size_t i = 0; i < xs.size(); ++i) {
                const auto& [px, lx, tx] = xs[i];
                const auto& [py, ly, ty] = ys[i];
                if (px == py && (!px || (std::fabs(lx - ly) <= kOrderTolerance &&
                                         std::fabs(tx - ty) <= kOrderTolerance)))
                    continue;
                std::ostringstream o;
                if (group < 1000000)
                    o << "#" << group << " (or one alike in its cell)";
                else
                    o << "walker " << group % 10000 << " of dispenser " << group / 10000 % 100;
                o << ": forward " << text(xs[i]) << ", reversed " << text(ys[i]);
                return {true, uint32_t(f), 0, o.str()};
            }
        }
        if (pa.size() != pb.size())
            return {true, uint32_t(f), 0, "a dispenser's walker in one order only"};
    }
    return {};
}

int EnvNumber(const char* name, int fallback) {
    const char* v = std::getenv(name);
    return v && *v ? std::atoi(v) : fallback;
}

class SolidScenes : public ::testing::TestWithParam<int32_t> {};

TEST_P(SolidScenes, HoldEveryRuleAfterEveryStep) {
    const int32_t level = GetParam();
    const int count = EnvNumber("WRENFOLD_SOLID_SCENES", kDefaultScenes);
    const int offset = EnvNumber("WRENFOLD_SOLID_SEED", 0);
    std::vector<uint64_t> seeds;
    for (int i = 0; i < count; ++i) seeds.push_back(uint64_t(offset + i));
    if (!std::getenv("WRENFOLD_SOLID_SCENES") && !std::getenv("WRENFOLD_SOLID_SEED"))
        seeds.insert(seeds.end(), std::begin(kOnceBroken), std::end(kOnceBroken));
    const std::string trace =
        std::getenv("WRENFOLD_SOLID_TRACE") ? std::getenv("WRENFOLD_SOLID_TRACE") : "";
    std::ostringstream failing;
    int failures = 0;
    for (const uint64_t seed : seeds) {
        const Scene scene = MakeScene(seed);
        Play forward(scene, level, false), reversed(scene, level, true);
        for (Play* p : {&forward, &reversed}) {
            char colon;
            std::istringstream(trace) >> p->traceFrom_ >> colon >> p->traceTo_;
            p->Run();
        }
        std::ostringstream o;
        std::vector<int> broken;
        for (const Play* p : {&forward, &reversed})
            for (int r = 0; r < kRules; ++r)
                if (const Break& b = p->breaks[size_t(r)]; b.broke) {
                    broken.push_back(r + 1);
                    o << "  rule " << kRuleNames[r] << " broke in the "
                      << (p == &forward ? "forward" : "reversed") << " order at frame " << b.frame
                      << ", step " << b.step << ": " << b.what << "\n";
                }
        if (const Break d = OrdersDiffer(forward, reversed); d.broke) {
            broken.push_back(kOrders + 1);
            o << "  rule " << kRuleNames[kOrders] << " broke after frame " << d.frame << ": "
              << d.what << "\n";
        }
        if (broken.empty()) continue;
        std::sort(broken.begin(), broken.end());
        broken.erase(std::unique(broken.begin(), broken.end()), broken.end());
        failing << " " << scene.seed << " (rules";
        for (int r : broken) failing << " " << r;
        failing << ")";
        if (++failures <= 3) ADD_FAILURE() << Describe(scene, level, false) << o.str();
    }
    EXPECT_EQ(failures, 0) << "of " << seeds.size() << " scenes (" << count << " from seed "
                           << offset << ") at hit level " << level
                           << ", these break a rule:" << failing.str();
}

INSTANTIATE_TEST_SUITE_P(AtEveryLevel, SolidScenes, ::testing::Values(1, 5, 10, 15),
                         [](const ::testing::TestParamInfo<int32_t>& info) {
                             return "HitLevel" + std::to_string(info.param);
                         });

}  // namespace scenes
}  // namespace
