// Resting characters change nothing. While a RestingCheck stands, every stage character that
// rests is compared, field by field (VisitCharaFields), with what it was when it came to
// rest: after every command any character runs, at the points of the frame the resting
// code stands at (the step's start, the hits, the drawing), at the end of every update step
// and as it wakes or is erased. The first change fails the running test, naming the
// character, the field with its two values and what wrote it. The test mains of the play
// and app tests keep one standing in every test.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "objects/chara_fields.h"

class cStageChara;

namespace wftest {

// The character's fields in visiting order as one run of bytes: all of them, or those of
// one use.
std::string CharaFieldBytes(const cStageChara& chara, std::optional<FieldUse> use = {});
// The first field of the character that differs from `before` (bytes of CharaFieldBytes with
// the same use), as "m_Def.m_nSize: 1 -> 20"; empty when none does.
std::string FirstFieldChange(const std::string& before, const cStageChara& chara,
                             std::optional<FieldUse> use = {});

class RestingCheck {
  public:
    RestingCheck();
    ~RestingCheck();
    RestingCheck(const RestingCheck&) = delete;
    RestingCheck& operator=(const RestingCheck&) = delete;

  private:
    class Watch;
    std::unique_ptr<Watch> watch_;
};

// A RestingCheck around every test of the program: its main calls this before running them.
void CheckRestingInEveryTest();

}  // namespace wftest
