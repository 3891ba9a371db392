// The resting check: resting characters compared with what they were when they came to rest.
#include "support/resting_check.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <unordered_map>
#include <vector>

#include "flow/runner.h"
#include "objects/stage_chara.h"
#include "play/play_frame.h"
#include "play/resting.h"
#include "play/stage_run.h"

namespace wftest {
namespace {

// Gathers the raw bytes of each visited field into out_, back to back, with no names or
// separators. With a use given, only fields of that use are kept, so two runs can be compared only
// when they were made with the same use.
class Appender final : public CharaFieldSink {
  public:
    Appender(std::string& out, std::optional<FieldUse> use) : out_(out), use_(use) {}
    void Field(const char*, const FieldValue& v, FieldUse use) override {
        if (!use_ || *use_ == use) out_.append(static_cast<const char*>(v.bytes), v.size);
    }

  private:
    std::string& out_;
    std::optional<FieldUse> use_;
};

// Copies the bytes out with memcpy instead of casting the pointer, so an unaligned field can be
// read without breaking aliasing rules.
template <class T>
T Load(const char* bytes) {
    T v;
    std::memcpy(&v, bytes, sizeof v);
    return v;
}

// A double gets 17 significant digits and a float 9, which is enough to tell any two different
// values apart. Other types are read as integers by their size. Any other size leaves v at 0.
std::string ShowNumber(FieldValue::Type type, const char* bytes, size_t size) {
    // 32 characters holds the longest %.17g double and any 64-bit integer.
    char text[32];
    using Type = FieldValue::Type;
    if (type == Type::kFloating && size == sizeof(double)) {
        std::snprintf(text, sizeof text, "%.17g", Load<double>(bytes));
        return text;
    }
    if (type == Type::kFloating && size == sizeof(float)) {
        std::snprintf(text, sizeof text, "%.9g", static_cast<double>(Load<float>(bytes)));
        return text;
    }
    // Every type but unsigned is read sign-extended, so a one-byte 0xFF prints as -1 unless the
    // field is unsigned.
    const bool sign = type != Type::kUnsigned;
    int64_t v = 0;
    if (size == 1) v = sign ? Load<int8_t>(bytes) : Load<uint8_t>(bytes);
    if (size == 2) v = sign ? Load<int16_t>(bytes) : Load<uint16_t>(bytes);
    if (size == 4) v = sign ? Load<int32_t>(bytes) : Load<uint32_t>(bytes);
    if (size == 8) v = Load<int64_t>(bytes);
    std::snprintf(text, sizeof text, "%" PRId64, v);
    return text;
}

// A value for a failure message: a number, or the numbers of a run (the first 12).
std::string Show(const FieldValue& v, const char* bytes) {
    // The element size is at least 1, so a field with no element size still steps through its
    // bytes one at a time.
    const size_t each = std::max<size_t>(v.each, 1);
    if (v.size == each && v.type != FieldValue::Type::kBytes)
        return ShowNumber(v.type, bytes, each);
    // Byte runs print each byte as an unsigned number.
    const FieldValue::Type type =
        v.type == FieldValue::Type::kBytes ? FieldValue::Type::kUnsigned : v.type;
    std::string run = "{";
    // For example, 100 bytes of 4-byte elements stop at at == 48 and show 12 numbers followed by
    // ", ...". 40 bytes show all 10 numbers with no ellipsis.
    for (size_t at = 0; at + each <= v.size && at < 12 * each; at += each)
        run += (at ? ", " : "") + ShowNumber(type, bytes + at, each);
    return run + (v.size > 12 * each ? ", ...}" : "}");
}

// Walks the fields in the same order as Appender and keeps at_ as the offset into before. It
// records only the first field whose bytes differ, named by the dotted path that Enter and Leave
// build.
class FirstChange final : public CharaFieldSink {
  public:
    FirstChange(const std::string& before, std::optional<FieldUse> use)
        : before_(before), use_(use) {}

    void Field(const char* name, const FieldValue& v, FieldUse use) override {
        // Once a change is found, later fields are skipped and at_ stops moving. Result then
        // reports the change rather than a count mismatch.
        if ((use_ && *use_ != use) || !found_.empty()) return;
        const char* now = static_cast<const char*>(v.bytes);
        // The field runs past the end of before, so the character now has more fields than the
        // snapshot had.
        if (at_ + v.size > before_.size()) {
            found_ = Path(name) + ": (none) -> " + Show(v, now);
        } else if (std::memcmp(before_.data() + at_, now, v.size) != 0) {
            found_ = Path(name) + ": " + Show(v, before_.data() + at_) + " -> " + Show(v, now);
        }
        at_ += v.size;
    }
    void Enter(const char* name, int64_t index) override {
        // A negative index marks a named member rather than an element, e.g. "m_Def" versus
        // "m_aSlots[3]".
        path_.push_back(index < 0 ? std::string(name)
                                  : std::string(name) + "[" + std::to_string(index) + "]");
    }
    void Leave() override { path_.pop_back(); }

    std::string Result() const {
        // No field differed, yet fewer bytes were visited than before holds.
        if (found_.empty() && at_ != before_.size()) return "(fewer fields than before)";
        return found_;
    }

  private:
    std::string Path(const char* name) const {
        std::string p;
        for (const std::string& part : path_) p += part + ".";
        return p + name;
    }

    const std::string& before_;
    std::optional<FieldUse> use_;
    size_t at_ = 0;
    std::vector<std::string> path_;
    std::string found_;
};

// The bytes held in the character object itself, without the links its target slots and
// parent make in others' lists (rewritten when those lists change) and stage play's
// bookkeeping at its end: a quick look that most changes alter. What lies elsewhere (lists,
// the definition's flows) is seen by the field walk.
std::string ObjectBytes(const cStageChara& c) {
    // Two ranges are kept: from the object's start through the first two elements of m_anDerived,
    // and from m_HeldItem up to but not including m_bErasePending. This relies on these members
    // lying in that order in memory.
    const char* base = reinterpret_cast<const char*>(&c);
    const char* charaEnd = reinterpret_cast<const char*>(c.m_anDerived + 2);
    const char* stageBegin = reinterpret_cast<const char*>(&c.m_HeldItem);
    const char* stageEnd = reinterpret_cast<const char*>(&c.m_bErasePending);
    std::string bytes(base, charaEnd);
    bytes.append(stageBegin, stageEnd);
    return bytes;
}

// Keeps the listener from being appended more than once.
bool g_everyTest = false;

}  // namespace

std::string CharaFieldBytes(const cStageChara& chara, std::optional<FieldUse> use) {
    std::string out;
    Appender sink(out, use);
    VisitCharaFields(chara, sink);
    return out;
}

std::string FirstFieldChange(const std::string& before, const cStageChara& chara,
                             std::optional<FieldUse> use) {
    FirstChange sink(before, use);
    VisitCharaFields(chara, sink);
    return sink.Result();
}

// Registers itself as the rest watch and as the command watch, and through steps_ as the step
// watch. snaps_ holds one snapshot per resting character, keyed by its address.
class RestingCheck::Watch final : public RestWatch {
  public:
    Watch()
        : steps_([this](StageRun& run, uint32_t step) {
              WhereNow where{"the end of update step", 0, 0, static_cast<int32_t>(step)};
              CompareAll(run, true, where);
              last_ = where;
          }) {
        SetRestWatchForTest(this);
        // Commands only get the cheap object-byte test (walk false). run_ stays null until a rest,
        // leave or point event supplies the run, and no comparison happens before then.
        SetCommandWatchForTest([this](cChara& chara, uint8_t category, int8_t type) {
            const WhereNow where{nullptr, chara.m_nId, category, type};
            if (run_) CompareAll(*run_, false, where);
            last_ = where;
        });
    }
    // Unregisters here; steps_ removes the step watch as a member after this body runs.
    ~Watch() override {
        SetCommandWatchForTest({});
        SetRestWatchForTest(nullptr);
    }
    Watch(const Watch&) = delete;
    Watch& operator=(const Watch&) = delete;

    void Rested(StageRun& run, cStageChara& chara) override {
        run_ = &run;
        snaps_[&chara] = Take(chara, run);
    }
    void Leaving(StageRun& run, cStageChara& chara) override {
        run_ = &run;
        const auto it = snaps_.find(&chara);
        if (it == snaps_.end()) return;
        // A different list sequence means the snapshot belongs to an earlier stay at rest, so it
        // is dropped without a comparison.
        if (it->second.seq == chara.Rest().ListSeq())
            Compare(chara, it->second, true, {"its waking or erasure", 0, 0, 0});
        snaps_.erase(it);
    }
    void Point(StageRun& run, const char* point) override {
        run_ = &run;
        const WhereNow where{point, 0, 0, 0};
        CompareAll(run, true, where);
        last_ = where;
    }
    // Every snapshot is dropped, so characters met later are snapped afresh.
    void Cleared(StageRun&) override { snaps_.clear(); }

  private:
    // A point of the frame, or a command (no point: a character's command of a category
    // and type), or the end of a step (number in `type`).
    struct WhereNow {
        const char* point = nullptr;
        uint32_t chara = 0;
        uint8_t category = 0;
        int32_t type = 0;
        // Only a point or a command counts as said; the default-built last_ does not.
        bool Said() const { return point || chara; }
        std::string Say() const {
            if (!point)
                return "command " + std::to_string(type) + (category ? " (item command)" : "") +
                       " of character " + std::to_string(chara);
            // A point with a nonzero type is a step end, e.g. "the end of update step 7". Step 0
            // prints as the bare point.
            if (type) return std::string(point) + " " + std::to_string(type);
            return point;
        }
    };
    struct Snapshot {
        uint64_t seq = 0;
        uint32_t step = 0;
        std::string object;
        std::string fields;
    };

    static Snapshot Take(const cStageChara& c, const StageRun& run) {
        return {c.Rest().ListSeq(), run.rest.steps, ObjectBytes(c), CharaFieldBytes(c)};
    }

    void CompareAll(StageRun& run, bool walk, const WhereNow& where) {
        // After the first failure nothing more is compared, so each check reports at most one
        // change.
        if (failed_ || run.rest.resting.empty()) return;
        for (const RestingCharas::Key& key : run.rest.resting) {
            cStageChara& c = *key.chara;
            const auto it = snaps_.find(&c);
            // A missing or stale snapshot is replaced by a new one instead of being compared.
            if (it == snaps_.end() || it->second.seq != c.Rest().ListSeq()) {
                // Resting since before the check stood.
                snaps_[&c] = Take(c, run);
                continue;
            }
            Compare(c, it->second, walk, where);
        }
    }

    // walk: compare every field; else only when the object's own bytes changed.
    void Compare(const cStageChara& c, Snapshot& snap, bool walk, const WhereNow& where) {
        if (failed_) return;
        const bool objectSame = ObjectBytes(c) == snap.object;
        if (objectSame && !walk) return;
        std::string fields = CharaFieldBytes(c);
        if (fields != snap.fields) {
            failed_ = true;
            // A command is named as the writer itself ("by command ..."). At a point or step end
            // the writer lies between last_ and now ("after X, before Y"), or only "before Y" when
            // nothing has been said yet.
            const std::string writer = !where.point ? "by " + where.Say()
                                       : last_.Said()
                                           ? "after " + last_.Say() + ", before " + where.Say()
                                           : "before " + where.Say();
            ADD_FAILURE() << "resting character " << c.m_nId << " (at rest since step " << snap.step
                          << ") changed: " << FirstFieldChange(snap.fields, c) << "; written "
                          << writer;
        }
        // Both parts are refreshed even when the fields matched, because the object bytes can
        // change (for example through list links) while the fields stay the same. Refreshing lets
        // later command checks skip again.
        snap.fields = std::move(fields);
        snap.object = ObjectBytes(c);
    }

    StageRun* run_ = nullptr;
    std::unordered_map<const cStageChara*, Snapshot> snaps_;
    WhereNow last_;
    bool failed_ = false;
    // Declared last, so it is built after and destroyed before the members its step callback uses.
    ScopedStepWatch steps_;
};

// The Watch registers itself in its constructor, so the check starts watching as soon as it is
// built.
RestingCheck::RestingCheck() : watch_(std::make_unique<Watch>()) {}

RestingCheck::~RestingCheck() = default;

namespace {

// Gives each test a fresh RestingCheck and destroys it at the test's end, so no snapshots carry
// over between tests.
class EveryTest final : public testing::EmptyTestEventListener {
  public:
    void OnTestStart(const testing::TestInfo&) override {
        check_ = std::make_unique<RestingCheck>();
    }
    void OnTestEnd(const testing::TestInfo&) override { check_.reset(); }

  private:
    std::unique_ptr<RestingCheck> check_;
};

}  // namespace

void CheckRestingInEveryTest() {
    if (g_everyTest) return;
    g_everyTest = true;
    // googletest takes ownership of the appended listener and deletes it.
    testing::UnitTest::GetInstance()->listeners().Append(new EveryTest);
}

}  // namespace wftest
