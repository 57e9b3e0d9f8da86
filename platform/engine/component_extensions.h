#pragma once
// Small operations on components and collections that many game classes share.
#include <functional>
#include <vector>

#include "platform/engine/game_object.h"
#include "platform/engine/random.h"

namespace tt {

struct ComponentExtensions {
    // Waits `time` seconds of game time on `me`, then calls `theDelegate` once. The wait belongs
    // to `me`: it ends without the call if `me`'s object is destroyed or deactivated first.
    static SequenceId Invoke(Component* me, std::function<void()> theDelegate, float time) {
        return me->StartSequence(ExecuteAfterTime(std::move(theDelegate), time));
    }

private:
    static Sequence ExecuteAfterTime(std::function<void()> theDelegate, float time) {
        co_await Wait::Seconds(time);
        theDelegate();
    }
};

struct CollectionsExtensions {
    // Shuffles in place and returns the same list (k drawn in [0, n), then n shrinks).
    template <class T>
    static std::vector<T>& Shuffle(std::vector<T>& list) {
        int n = static_cast<int>(list.size());
        while (n > 1) {
            const int k = Random::Range(0, n);
            --n;
            std::swap(list[static_cast<size_t>(k)], list[static_cast<size_t>(n)]);
        }
        return list;
    }

    template <class Container>
    static auto& RandomElement(Container& c) {
        auto it = std::begin(c);
        std::advance(it, Random::Range(0, static_cast<int>(std::size(c))));
        return *it;
    }

    // The caller keeps `maxElement` within the collection's length.
    template <class Container>
    static auto& RandomElementLimited(Container& c, int maxElement) {
        return c[static_cast<size_t>(Random::Range(0, maxElement))];
    }

    // One element: returned, `excludedIndex` unchanged. Otherwise draws until the index differs
    // from `excludedIndex`, stores it there and returns that element.
    template <class Container>
    static auto& RandomOtherElement(Container& c, int& excludedIndex) {
        const int n = static_cast<int>(std::size(c));
        if (n == 1) return c[0];
        int k = Random::Range(0, n);
        while (k == excludedIndex) k = Random::Range(0, n);
        excludedIndex = k;
        return c[static_cast<size_t>(k)];
    }

    template <class Container, class V>
    static void FillWith(Container& c, const V& value) {
        for (auto& e : c) e = value;
    }
};

}  // namespace tt
