// Linked with the player's own main (src/app/main.cpp) into a second program for the
// start-up tests: at the first look of a stage set-up at the quit request, the game thread
// says so on stderr and stays there for good, a step that no quit stops. A close must then
// end the process itself, with the close's status, and destroy nothing under the held
// thread: should the process's exit handlers run while it is held (the program's globals
// would be destroyed next), this says so and ends with status 3.
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>

#include "play/stage_setup.h"

namespace {

std::atomic<bool> g_held{false};

void SayTornDownUnderTheHeldThread() {
    if (!g_held.load()) return;
    std::fputs("held player: exit handlers run while the game thread is held\n", stderr);
    std::_Exit(3);
}

const ScopedSetUpWatch g_hold([](SetUpWalk, size_t) {
    g_held.store(true);
    std::atexit(&SayTornDownUnderTheHeldThread);
    std::fputs("held player: the game thread is held in stage set-up\n", stderr);
    for (;;) pause();
});

}  // namespace
