// Test hooks that see a moment of the program while they stand.
#pragma once

#include <algorithm>
#include <functional>
#include <utility>
#include <vector>

// While one stands, its watch is called at each Notify of its kind (`Tag` tells apart kinds
// that pass the same arguments). Several may stand at once; they are called in the order they
// stood. A watch may stand before main starts: the list is built on first use. Watches stand
// and fall on one thread while nothing notifies; Notify runs on the thread it is called from.
template <class Tag, class... Args>
class ScopedWatch {
  public:
    using Watch = std::function<void(Args...)>;
    explicit ScopedWatch(Watch watch) : watch_(std::move(watch)) { Standing().push_back(&watch_); }
    ~ScopedWatch() { std::erase(Standing(), &watch_); }
    ScopedWatch(const ScopedWatch&) = delete;
    ScopedWatch& operator=(const ScopedWatch&) = delete;

    static void Notify(Args... args) {
        for (const Watch* watch : Standing()) (*watch)(args...);
    }

  private:
    static std::vector<const Watch*>& Standing() {
        static std::vector<const Watch*> watches;
        return watches;
    }

    Watch watch_;
};
