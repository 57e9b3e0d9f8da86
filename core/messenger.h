#pragma once
// The event bus: a process-wide, string-keyed publish/subscribe registry. A component registers
// a listener under an event name when it is enabled and removes the same listener (same event,
// same object, same operation) when it is disabled; whoever causes the event broadcasts its name
// with the payload. Broadcasters and listeners never hold references to each other.
//
//   Messenger<GameState, GameState>::AddListener(Message::PreGameStateChange, this,
//                                                &GameManager::OnGameStatePreChange);
//   Messenger<>::Broadcast(Message::OnStopSendingUnits);
//
// The bus is static and lives from its first use to the end of the process. It is used from the
// main thread only and has no locks. It is re-entrant: every broadcast calls a snapshot of the
// listener list taken before the first call, so listeners may add, remove or broadcast freely.
// Misuse raises MessengerInternal::ListenerException or ::BroadcastException; nothing in the bus
// catches what it raises, and errors thrown by listeners pass out of Broadcast unchanged.
#include <concepts>
#include <cstddef>
#include <deque>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <typeinfo>
#include <utility>
#include <vector>

namespace tt {

enum class MessengerMode : int {
    DONT_REQUIRE_LISTENER = 0,  // broadcasting an event nobody listens to is silent
    REQUIRE_LISTENER = 1,       // broadcasting an event without a table entry is an error
};

namespace messenger_detail {

// The demangled name of `type` without this game's namespace, for error messages only.
std::string ReadableTypeName(const std::type_info& type);

// A short, readable name of T as it appears in signature names ("GameState", "const string&").
template <class T>
std::string TypeName() {
    if constexpr (std::is_lvalue_reference_v<T>) {
        return TypeName<std::remove_reference_t<T>>() + "&";
    } else if constexpr (std::is_rvalue_reference_v<T>) {
        return TypeName<std::remove_reference_t<T>>() + "&&";
    } else if constexpr (std::is_const_v<T>) {
        return "const " + TypeName<std::remove_const_t<T>>();
    } else if constexpr (std::is_pointer_v<T>) {
        return TypeName<std::remove_pointer_t<T>>() + "*";
    } else if constexpr (std::is_void_v<T>) {
        return "void";
    } else if constexpr (std::is_same_v<T, std::string>) {
        return "string";
    } else if constexpr (std::is_same_v<T, std::string_view>) {
        return "string_view";
    } else {
        return ReadableTypeName(typeid(T));
    }
}

// "R(A, B)": the name of a listener signature in error messages.
template <class R, class... Args>
std::string SignatureName() {
    std::string name = TypeName<R>() + "(";
    bool first = true;
    ((name += (first ? "" : ", ") + TypeName<Args>(), first = false), ...);
    return name + ")";
}

// Only its type identity is used: one distinct type per (result, payload...) combination.
// Unlike a function type it keeps top-level const on payload types, so it matches the
// listener classes below one to one.
template <class R, class... Args>
struct SignatureTag {};

// The single argument type of a return callback; absent for anything else.
template <class F>
struct CallbackArgument {};
template <class R, class A>
struct CallbackArgument<R(A)> {
    using type = A;
};
template <class R, class A>
struct CallbackArgument<R (*)(A)> : CallbackArgument<R(A)> {};
template <class R, class C, class A>
struct CallbackArgument<R (C::*)(A)> : CallbackArgument<R(A)> {};
template <class R, class C, class A>
struct CallbackArgument<R (C::*)(A) const> : CallbackArgument<R(A)> {};
template <class R, class C, class A>
struct CallbackArgument<R (C::*)(A) noexcept> : CallbackArgument<R(A)> {};
template <class R, class C, class A>
struct CallbackArgument<R (C::*)(A) const noexcept> : CallbackArgument<R(A)> {};
template <class F>
    requires std::is_class_v<F> && requires { &F::operator(); }
struct CallbackArgument<F> : CallbackArgument<decltype(&F::operator())> {};

// A callable taking exactly one value: what a value-returning broadcast hands each result to.
template <class F>
concept ReturnCallback = requires {
    typename CallbackArgument<std::remove_cvref_t<F>>::type;
};

template <class F>
using ReturnCallbackValue = std::remove_cvref_t<typename CallbackArgument<std::remove_cvref_t<F>>::type>;

}  // namespace messenger_detail

// The shared work behind every Messenger family: the event table and its checks.
class MessengerInternal {
public:
    // Broadcasting misuse: a required listener is missing, or the payload shape is wrong.
    class BroadcastException : public std::runtime_error {
    public:
        using std::runtime_error::runtime_error;
    };
    // Registration misuse: inconsistent signature, or removal from an unknown event.
    class ListenerException : public std::runtime_error {
    public:
        using std::runtime_error::runtime_error;
    };

    // The payload types and result type of a listener. Equal ids mean the same signature.
    struct Signature {
        std::type_index id;     // identity of SignatureTag<R, Args...>
        std::string (*name)();  // builds the readable name, only when a message needs it
        bool operator==(const Signature& other) const { return id == other.id; }
    };
    template <class R, class... Args>
    static Signature SignatureOf() {
        return {typeid(messenger_detail::SignatureTag<R, Args...>), &messenger_detail::SignatureName<R, Args...>};
    }

    // What a listener calls; equal operations are the same function of the same class.
    class Operation {
    public:
        virtual ~Operation() = default;
        virtual bool SameAs(const Operation& other) const = 0;
    };
    template <class R, class... Args>
    class TypedOperation : public Operation {
    public:
        virtual R Call(const void* target, Args... args) const = 0;
    };

    template <class R, class... Args>
    class TypedListener;

    // A registered listener with its signature erased: what the event table stores.
    class Listener {
    public:
        // Same signature, same target object, same operation: a listener rebuilt from the same
        // object and function at removal time equals the registered one.
        bool operator==(const Listener& other) const {
            return signature_ == other.signature_ && target_ == other.target_ && operation_->SameAs(*other.operation_);
        }
        const Signature& signature() const { return signature_; }
        const void* target() const { return target_; }
        const std::shared_ptr<const Operation>& operation() const { return operation_; }

    private:
        // Only TypedListener builds listeners, so signature_ always names operation_'s type.
        template <class R, class... Args>
        friend class TypedListener;
        Listener(const void* target, Signature signature, std::shared_ptr<const Operation> operation)
            : target_(target), signature_(signature), operation_(std::move(operation)) {}

        const void* target_;                          // identity of the bound object; null for free functions
        Signature signature_;                         // fixes the TypedOperation<R, Args...> that operation_ is
        std::shared_ptr<const Operation> operation_;  // shared with every snapshot holding it
    };

    // A listener of one kind (result R, payload Args...): the element of a broadcast snapshot,
    // and the factory that erases handlers into Listener.
    template <class R, class... Args>
    class TypedListener {
    public:
        static Signature signature() { return SignatureOf<R, Args...>(); }
        static bool Accepts(const Listener& listener) { return listener.signature() == signature(); }

        R operator()(Args... args) const { return operation_->Call(target_, std::forward<Args>(args)...); }

        template <class C>
        static Listener Member(C* target, R (C::*handler)(Args...)) {
            return Erase<C, R (C::*)(Args...)>(target, handler);
        }
        template <class C>
        static Listener Member(const C* target, R (C::*handler)(Args...) const) {
            return Erase<const C, R (C::*)(Args...) const>(target, handler);
        }
        static Listener Function(R (*handler)(Args...)) {
            return Listener(nullptr, signature(), std::make_shared<const FunctionOperation>(handler));
        }

        // Removal with a listener equal to Member(target, handler) / Function(handler) whose
        // operation lives on this stack frame: removal only compares, so nothing keeps it, and
        // switching a listener off costs no heap copy.
        template <class C>
        static void RemoveMember(std::string_view eventType, C* target, R (C::*handler)(Args...)) {
            RemoveProbe(eventType, static_cast<const void*>(target), MemberOperation<C, R (C::*)(Args...)>(handler));
        }
        template <class C>
        static void RemoveMember(std::string_view eventType, const C* target, R (C::*handler)(Args...) const) {
            RemoveProbe(eventType, static_cast<const void*>(target),
                        MemberOperation<const C, R (C::*)(Args...) const>(handler));
        }
        static void RemoveFunction(std::string_view eventType, R (*handler)(Args...)) {
            RemoveProbe(eventType, nullptr, FunctionOperation(handler));
        }

    private:
        friend class MessengerInternal;
        // Only for a listener that Accepts() this kind: GetInvocationList checks it first.
        explicit TypedListener(const Listener& listener)
            : target_(listener.target()),
              operation_(std::static_pointer_cast<const TypedOperation<R, Args...>>(listener.operation())) {}

        // C carries the constness of the handler; the target was a C* when it was registered.
        template <class C, class M>
        class MemberOperation final : public TypedOperation<R, Args...> {
        public:
            explicit MemberOperation(M handler) : handler_(handler) {}
            R Call(const void* target, Args... args) const override {
                C* object = static_cast<C*>(const_cast<void*>(target));
                return (object->*handler_)(std::forward<Args>(args)...);
            }
            bool SameAs(const Operation& other) const override {
                const auto* same = dynamic_cast<const MemberOperation*>(&other);
                return same != nullptr && same->handler_ == handler_;
            }

        private:
            M handler_;  // the member function the listener was registered with
        };

        class FunctionOperation final : public TypedOperation<R, Args...> {
        public:
            explicit FunctionOperation(R (*handler)(Args...)) : handler_(handler) {}
            R Call(const void*, Args... args) const override { return handler_(std::forward<Args>(args)...); }
            bool SameAs(const Operation& other) const override {
                const auto* same = dynamic_cast<const FunctionOperation*>(&other);
                return same != nullptr && same->handler_ == handler_;
            }

        private:
            R (*handler_)(Args...);  // the function the listener was registered with
        };

        static void RemoveProbe(std::string_view eventType, const void* target, const Operation& probe) {
            // An owner-less pointer: it never frees the probe, which outlives the call.
            const std::shared_ptr<const Operation> unowned(std::shared_ptr<const void>(), &probe);
            MessengerInternal::RemoveListener(eventType, Listener(target, signature(), unowned));
        }

        template <class C, class M>
        static Listener Erase(C* target, M handler) {
            return Listener(static_cast<const void*>(target), signature(),
                            std::make_shared<const MemberOperation<C, M>>(handler));
        }

        const void* target_;                                           // the bound object, as registered
        std::shared_ptr<const TypedOperation<R, Args...>> operation_;  // shared with the table
    };

    // Event name (exact, case-sensitive) -> listeners in registration order, all of one
    // signature. A present entry holds at least one listener once its first add completed.
    using EventTable = std::map<std::string, std::vector<Listener>, std::less<>>;

    // Every broadcast without a mode of its own runs with this mode.
    static inline MessengerMode DEFAULT_MODE = MessengerMode::DONT_REQUIRE_LISTENER;

    // Read-only view of the table; it changes only through AddListener and RemoveListener.
    static const EventTable& eventTable();

    // Appends `callback`; the same listener may be registered more than once. On failure the
    // table is unchanged.
    static void AddListener(std::string_view eventType, Listener callback);
    // Removes the latest registration equal to `handler`; none equal is not an error. Deletes
    // the entry when its last listener goes. On failure the table is unchanged.
    static void RemoveListener(std::string_view eventType, const Listener& handler);

    // A new array of the event's listeners as kind L (a TypedListener); empty without an entry.
    // Raises the signature error, before anything is called, if a listener is not of kind L.
    template <class L>
    static std::vector<L> GetInvocationList(std::string_view eventType) {
        std::vector<L> snapshot;
        FillInvocationList(eventType, snapshot);
        return snapshot;
    }
    // The same into `snapshot`, which must be empty; on a signature error it is left partly
    // filled.
    template <class L>
    static void FillInvocationList(std::string_view eventType, std::vector<L>& snapshot) {
        const std::vector<Listener>* listeners = FindListeners(eventType);
        if (listeners == nullptr) {
            return;
        }
        snapshot.reserve(listeners->size());
        for (const Listener& listener : *listeners) {
            if (!L::Accepts(listener)) {
                throw CreateBroadcastSignatureException(eventType);
            }
            snapshot.push_back(L(listener));
        }
    }

    // The list a broadcast calls, of kind L: taken empty, cleared when the broadcast ends.
    // Broadcasts nest (a listener may broadcast), so each depth has a list of its own; the lists
    // keep their storage, and a broadcast allocates nothing once they have reached their size.
    template <class L>
    class Snapshot {
    public:
        Snapshot() : list_(Take()) {}
        ~Snapshot() {
            list_.clear();
            --Depth();
        }
        Snapshot(const Snapshot&) = delete;
        Snapshot& operator=(const Snapshot&) = delete;
        std::vector<L>& list() { return list_; }

    private:
        static std::vector<L>& Take() {
            static std::deque<std::vector<L>> lists;  // a deque keeps the outer depths in place
            size_t& depth = Depth();
            if (depth == lists.size()) lists.emplace_back();
            return lists[depth++];
        }
        static size_t& Depth() {
            static size_t depth = 0;  // broadcasts of this kind now running
            return depth;
        }
        std::vector<L>& list_;
    };

    // Creates the entry if missing; raises if present listeners have another signature.
    static void OnListenerAdding(std::string_view eventType, const Listener& listenerBeingAdded);
    // Raises if the event is unknown, its list is empty, or its signature differs.
    static void OnListenerRemoving(std::string_view eventType, const Listener& listenerBeingRemoved);
    // Deletes the entry if its list is empty.
    static void OnListenerRemoved(std::string_view eventType);
    // Raises if `mode` requires a listener and the event has no entry.
    static void OnBroadcasting(std::string_view eventType, MessengerMode mode);
    // Returns, does not raise, the error for a payload shape that differs from the listeners'.
    static BroadcastException CreateBroadcastSignatureException(std::string_view eventType);

private:
    static EventTable& Table();
    static const std::vector<Listener>* FindListeners(std::string_view eventType);
};

// One family of the bus per payload shape: Messenger<> (no payload) up to Messenger<T, U, V>.
// Handlers are member functions bound to an object (`this`, `&Class::Method`), const member
// functions, or free and static functions; each either returns nothing or returns a value.
template <class... Args>
class Messenger {
    static_assert(sizeof...(Args) <= 3, "an event carries at most three payload values");

public:
    template <class Obj, class C, class R>
        requires(std::derived_from<Obj, C> && !std::is_const_v<Obj>)
    static void AddListener(std::string_view eventType, Obj* target, R (C::*handler)(Args...)) {
        MessengerInternal::AddListener(eventType, Kind<R>::Member(static_cast<C*>(target), handler));
    }
    template <class Obj, class C, class R>
        requires std::derived_from<Obj, C>
    static void AddListener(std::string_view eventType, const Obj* target, R (C::*handler)(Args...) const) {
        MessengerInternal::AddListener(eventType, Kind<R>::Member(static_cast<const C*>(target), handler));
    }
    template <class R>
    static void AddListener(std::string_view eventType, R (*handler)(Args...)) {
        MessengerInternal::AddListener(eventType, Kind<R>::Function(handler));
    }

    template <class Obj, class C, class R>
        requires(std::derived_from<Obj, C> && !std::is_const_v<Obj>)
    static void RemoveListener(std::string_view eventType, Obj* target, R (C::*handler)(Args...)) {
        Kind<R>::RemoveMember(eventType, static_cast<C*>(target), handler);
    }
    template <class Obj, class C, class R>
        requires std::derived_from<Obj, C>
    static void RemoveListener(std::string_view eventType, const Obj* target, R (C::*handler)(Args...) const) {
        Kind<R>::RemoveMember(eventType, static_cast<const C*>(target), handler);
    }
    template <class R>
    static void RemoveListener(std::string_view eventType, R (*handler)(Args...)) {
        Kind<R>::RemoveFunction(eventType, handler);
    }

    // Calls every listener (they must return nothing) with the payload, in DEFAULT_MODE.
    static void Broadcast(std::string_view eventType, Args... args) {
        Broadcast(eventType, args..., MessengerInternal::DEFAULT_MODE);
    }
    static void Broadcast(std::string_view eventType, Args... args, MessengerMode mode) {
        MessengerInternal::OnBroadcasting(eventType, mode);
        MessengerInternal::Snapshot<Kind<void>> snapshot;
        MessengerInternal::FillInvocationList(eventType, snapshot.list());
        for (const auto& listener : snapshot.list()) {
            listener(args...);
        }
    }

    // Calls every listener (they must return TReturn, the type `returnCall` takes) and hands
    // each result to `returnCall` before the next listener runs.
    template <class F>
        requires messenger_detail::ReturnCallback<F>
    static void Broadcast(std::string_view eventType, Args... args, F&& returnCall) {
        Broadcast(eventType, args..., std::forward<F>(returnCall), MessengerInternal::DEFAULT_MODE);
    }
    template <class F>
        requires messenger_detail::ReturnCallback<F>
    static void Broadcast(std::string_view eventType, Args... args, F&& returnCall, MessengerMode mode) {
        using TReturn = messenger_detail::ReturnCallbackValue<F>;
        MessengerInternal::OnBroadcasting(eventType, mode);
        MessengerInternal::Snapshot<Kind<TReturn>> snapshot;
        MessengerInternal::FillInvocationList(eventType, snapshot.list());
        for (const auto& listener : snapshot.list()) {
            returnCall(listener(args...));
        }
    }

private:
    template <class R>
    using Kind = MessengerInternal::TypedListener<R, Args...>;
};

}  // namespace tt
