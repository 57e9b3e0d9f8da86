#pragma once
// Identity of engine objects and the safe references game code keeps between frames.
//
// Every GameObject, Transform and Component owns one slot in a global table. A Ref<T> stores the
// slot index and the slot's generation; once the object is destroyed the slot's generation moves
// on, so the Ref reads as absent instead of dangling. Game code keeps Ref<T>, never a raw pointer,
// across frames.
#include <cstddef>
#include <cstdint>
#include <type_traits>

namespace tt {

struct Handle {
    uint32_t index = 0;       // 0 is the null handle
    uint32_t generation = 0;  // must match the slot's generation to resolve
    bool operator==(const Handle&) const = default;
};

class Object {
public:
    Object();
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    Handle handle() const { return handle_; }

private:
    Handle handle_;
};

namespace detail {

struct Slot {
    Object* ptr = nullptr;
    uint32_t generation = 1;
    uint32_t nextFree = 0;
};

// The slot table; slot 0 is the null handle. Inline so resolving a reference costs a bounds
// check and one compare wherever it is read.
struct SlotTable {
    Slot* slots = nullptr;
    uint32_t size = 0;
};
extern SlotTable gSlots;

inline Object* Resolve(Handle h) {
    if (h.index == 0 || h.index >= gSlots.size) return nullptr;
    const Slot& s = gSlots.slots[h.index];
    return s.generation == h.generation ? s.ptr : nullptr;
}

size_t LiveObjectCount();

}  // namespace detail

template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* p) : h_(p ? static_cast<const Object*>(p)->handle() : Handle{}) {}
    template <class U, class = std::enable_if_t<std::is_base_of_v<T, U>>>
    Ref(const Ref<U>& other) : Ref(other.get()) {}

    // The object, or nullptr once it has been destroyed.
    T* get() const { return static_cast<T*>(detail::Resolve(h_)); }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    // True while the object exists (needs no complete T).
    explicit operator bool() const { return detail::Resolve(h_) != nullptr; }
    Handle handle() const { return h_; }
    void reset() { h_ = {}; }

    friend bool operator==(const Ref& a, const Ref& b) { return a.get() == b.get(); }
    friend bool operator==(const Ref& a, std::nullptr_t) { return a.get() == nullptr; }
    friend bool operator==(const Ref& a, const T* b) { return a.get() == b; }

private:
    Handle h_;
};

}  // namespace tt
