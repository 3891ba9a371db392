// Every field of a stage character that a game can read, one by one, with its name: the
// object, character and stage-character parts and what they hold by value (the definition
// copy with its flows, the animation, the anime runs, the display effect, the gauges, the
// flow and command runs, the held item), links given as the ids of what they name. Two
// characters that give the same fields are the same to the game. Kept beside the classes:
// a field added to one of them stops the build until it is visited here.
#pragma once

#include <cstddef>
#include <cstdint>

class cStageChara;

// Who changes a field: the update step's logic, or only the drawing (the animation, the
// anime runs, the display effect, the icon, gauge and vanish counters, the screen
// rectangle), which runs once per drawn frame.
enum class FieldUse : uint8_t { kPlay, kDrawing };

// One value as the character stores it: a number (floating values bit for bit), a run of
// numbers (an array, a list of numbers) or of bytes (a string, a stored record's member);
// a link as the id it names (0: none), a pointer into a list as its index there.
struct FieldValue {
    enum class Type : uint8_t { kUnsigned, kSigned, kFloating, kBytes };
    const void* bytes = nullptr;
    size_t size = 0;
    Type type = Type::kBytes;  // of each number
    size_t each = 1;           // bytes of each number
};

class CharaFieldSink {
  public:
    virtual ~CharaFieldSink() = default;
    virtual void Field(const char* name, const FieldValue& value, FieldUse use) = 0;
    // The fields that follow, up to the matching Leave, belong to member `name`, or to its
    // element `index` when it is a list (index -1: not a list).
    virtual void Enter(const char* /*name*/, int64_t /*index*/) {}
    virtual void Leave() {}
};

// Every field, always in the same order; a list gives its length before its elements.
void VisitCharaFields(const cStageChara& chara, CharaFieldSink& sink);
