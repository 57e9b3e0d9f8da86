/*
 * Drives the string-keyed message bus through its public templates and compares call order,
 * payloads and error texts with exact expectations. The handlers of Probe and Actor append to a
 * CallLog, so what the bus did can be read from one vector. Tables of lambdas wrap the template
 * calls, since a loop cannot vary template arguments by itself. The bus outlives the tests, so the
 * fixture hands out fresh event names and restores the default mode after each test. Some tests
 * end with listeners still bound to local objects that then die, so an event name must not be
 * broadcast again after its test.
 */
#include "core/messenger.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "core/message.h"

namespace tt {
namespace {

// The numbers show up in the logs: a change from Menu to Gameplay is recorded as "1<-0".
enum class TestState { Menu = 0, Gameplay = 1 };

using CallLog = std::vector<std::string>;

// Functions without an object have nowhere to keep a log pointer, so they use this one without
// checking it. It is set only while a Cast is alive, and calling them outside that time
// dereferences null.
CallLog* freeLog = nullptr;  // where the free and static handlers record their calls

void FreePing() { freeLog->push_back("free"); }

// Records every call in a shared log so that a test can read who was called, in which order
// and with which payload.
class Probe {
public:
    Probe(CallLog& log, std::string name) : log_(&log), name_(std::move(name)) {}

    void OnPing() { Record(""); }
    // The suffix tells this handler from OnPing on the same object in the log.
    void OnPingConst() const { Record(" const"); }
    // Has the same signature as OnPing, so a handler built from it differs in the function alone.
    void OnOther() { Record(" other"); }
    void OnInt(int value) { Record(" " + std::to_string(value)); }
    // Takes the same payload as OnInt but returns a value, which makes it an int(int) listener
    // that clashes with void(int) ones.
    int OnIntValue(int value) {
        Record(" " + std::to_string(value));
        return value;
    }
    // The parameter is a const reference, so this handler is registered through Messenger<const
    // std::string&>.
    void OnText(const std::string& text) { Record(" " + text); }
    void OnState(TestState next, TestState previous) {
        Record(" " + std::to_string(static_cast<int>(next)) + "<-" + std::to_string(static_cast<int>(previous)));
    }
    void OnThree(int a, float b, bool c) { Record(" " + Three(a, b, c)); }
    // Differs from OnThree in the last parameter type alone. The payload is left out of the log
    // because the tests register and remove this handler without broadcasting to it.
    void OnThreeText(int, float, std::string) { Record(" three-text"); }

    // The Echo functions log the bare name when called and return the name with the payload.
    // Echo1(5) on probe "a" logs "a" and returns "a(5)", so the call and the delivery of its
    // result are separate entries in a log.
    std::string Echo0() { return Echo(""); }
    std::string Echo1(int a) { return Echo(std::to_string(a)); }
    std::string Echo2(TestState a, TestState b) {
        return Echo(std::to_string(static_cast<int>(a)) + "," + std::to_string(static_cast<int>(b)));
    }
    std::string Echo3(int a, float b, bool c) { return Echo(Three(a, b, c)); }

    static void StaticPing() { freeLog->push_back("static"); }

private:
    static std::string Three(int a, float b, bool c) {
        std::ostringstream text;
        // Stream output drops trailing zeros, so 2.5f prints as "2.5" where std::to_string would
        // give "2.500000".
        text << a << " " << b << " " << (c ? "true" : "false");
        return text.str();
    }
    // Const so that OnPingConst can use it; the log is reached through a pointer and stays
    // writable.
    void Record(const std::string& detail) const { log_->push_back(name_ + detail); }
    std::string Echo(const std::string& payload) {
        log_->push_back(name_);
        return name_ + "(" + payload + ")";
    }

    CallLog* log_;      // never null; outlives the probe
    std::string name_;  // how this probe appears in the log
};

// A base placed before Probe so that a Probe inside a DerivedProbe sits at a non-zero offset.
class Marker {
public:
    virtual ~Marker() = default;
    // This member and the vtable pointer give Marker a size of its own, so the Probe part cannot
    // share its address.
    int marker = 0;
};

// Converting a DerivedProbe pointer to a Probe pointer moves the address. A handler made from
// &derived and &Probe::OnPing has to carry that shift, or the call would read log_ and name_ from
// the wrong place.
class DerivedProbe : public Marker, public Probe {
public:
    using Probe::Probe;
};

// Calls `action` during its first call only, after logging its name.
class Actor {
public:
    Actor(CallLog& log, std::string name) : log_(&log), name_(std::move(name)) {}

    void OnPing() {
        log_->push_back(name_);
        if (!acted_ && action) {
            // Set before the call, not after it. An action that broadcasts the same event
            // re-enters OnPing, which would otherwise run the action again without end. It also
            // means that an action that throws is not repeated by the next broadcast.
            acted_ = true;
            action();
        }
    }

    std::function<void()> action;  // what the first call does besides logging; may be empty

private:
    CallLog* log_;        // never null
    std::string name_;    // how this actor appears in the log
    bool acted_ = false;  // true once action has run
};

// The objects a test registers, all logging into one place.
struct Cast {
    // Points the free and static handlers at this log. Casts must not overlap: a second one would
    // take over the pointer, and the first to die would clear it for both.
    Cast() { freeLog = &log; }
    ~Cast() { freeLog = nullptr; }
    // The probes hold the address of this object's log, so a copy would write into the original's
    // log.
    Cast(const Cast&) = delete;
    Cast& operator=(const Cast&) = delete;

    // Declared before the probes because they take a reference to it: members are built in this
    // order and destroyed in reverse, so the log outlives them.
    CallLog log;
    Probe a{log, "a"};
    Probe b{log, "b"};
    Probe c{log, "c"};
    DerivedProbe derived{log, "d"};
};

// Error cannot be deduced and must be named by the caller. An exception of an unrelated type is
// not caught here and fails the test through the framework.
template <class Error, class Action>
void ExpectError(Action&& action, const std::string& expected) {
    try {
        action();
        // Records the failure without leaving the test, so the remaining table rows still run.
        ADD_FAILURE() << "no error raised; expected: " << expected;
    } catch (const Error& error) {
        // The whole text is compared, not a part of it, so wording, spacing and the event name all
        // count.
        EXPECT_EQ(std::string(error.what()), expected);
    }
}

// The expected texts are spelled out here and in the next two functions instead of being taken
// from the bus, so a change of wording there shows up as a failed comparison.
std::string NoListenerText(const std::string& event) {
    return "Broadcasting message " + event + " but no listener found.";
}
std::string SignatureMismatchText(const std::string& event) {
    return "Broadcasting message " + event + " but listeners have a different signature than the broadcaster.";
}
std::string UnknownEventText(const std::string& event) {
    return "Attempting to remove listener for type " + event + " but Messenger doesn't know about this event type.";
}

using Broadcaster = std::function<void(const std::string&)>;
using ModeBroadcaster = std::function<void(const std::string&, MessengerMode)>;

// Every broadcast form of every family, each with and without a mode of its own.
struct BroadcastForm {
    // Also serves as a key: the test of mismatched shapes skips the row whose text is "void(int)",
    // so that spelling must stay the same in both places.
    const char* kind;  // the listener signature this form calls
    Broadcaster withDefaultMode;
    // The mode is the last argument in each form, after the payload and after the result callback
    // where there is one.
    ModeBroadcaster withMode;
};

// The first four rows call listeners without a result. The last four pass a callback, whose
// parameter type stands for the result type of the listeners, as in [](int) {} for "int()". The
// payload values are arbitrary, because the tests run these rows on events without listeners or
// with listeners of another signature, so no handler receives them.
const BroadcastForm kBroadcastForms[] = {
    {"void()", [](const std::string& e) { Messenger<>::Broadcast(e); },
     [](const std::string& e, MessengerMode m) { Messenger<>::Broadcast(e, m); }},
    {"void(int)", [](const std::string& e) { Messenger<int>::Broadcast(e, 1); },
     [](const std::string& e, MessengerMode m) { Messenger<int>::Broadcast(e, 1, m); }},
    {"void(TestState, TestState)",
     [](const std::string& e) { Messenger<TestState, TestState>::Broadcast(e, TestState::Gameplay, TestState::Menu); },
     [](const std::string& e, MessengerMode m) {
         Messenger<TestState, TestState>::Broadcast(e, TestState::Gameplay, TestState::Menu, m);
     }},
    {"void(int, float, bool)", [](const std::string& e) { Messenger<int, float, bool>::Broadcast(e, 1, 2.0f, true); },
     [](const std::string& e, MessengerMode m) { Messenger<int, float, bool>::Broadcast(e, 1, 2.0f, true, m); }},
    {"int()", [](const std::string& e) { Messenger<>::Broadcast(e, [](int) {}); },
     [](const std::string& e, MessengerMode m) {
         Messenger<>::Broadcast(
             e, [](int) {}, m);
     }},
    {"int(int)", [](const std::string& e) { Messenger<int>::Broadcast(e, 1, [](int) {}); },
     [](const std::string& e, MessengerMode m) {
         // The payload equals that of the "void(int)" row and the callback alone sets the two
         // apart, so this row shows whether the result type takes part in the signature check.
         Messenger<int>::Broadcast(
             e, 1, [](int) {}, m);
     }},
    {"bool(TestState, TestState)",
     [](const std::string& e) {
         Messenger<TestState, TestState>::Broadcast(e, TestState::Menu, TestState::Menu, [](bool) {});
     },
     [](const std::string& e, MessengerMode m) {
         Messenger<TestState, TestState>::Broadcast(
             e, TestState::Menu, TestState::Menu, [](bool) {}, m);
     }},
    {"string(int, float, bool)",
     [](const std::string& e) { Messenger<int, float, bool>::Broadcast(e, 1, 2.0f, true, [](const std::string&) {}); },
     [](const std::string& e, MessengerMode m) {
         Messenger<int, float, bool>::Broadcast(
             e, 1, 2.0f, true, [](const std::string&) {}, m);
     }},
};

class MessengerTest : public ::testing::Test {
protected:
    // The bus is process-wide and has no reset: every test works on event names no other test
    // (nor a repeated run of the same test) uses.
    static std::string Event() {
        // One counter serves the whole process, so two calls in one test, or a repeated run of it,
        // give different names. The third call overall, made in EventNamesMatchExactly, yields
        // "MessengerTest.EventNamesMatchExactly#3".
        static int serial = 0;
        // The framework returns null here when no test is running, so Event() may be called from a
        // test but not from a static initialiser.
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        return std::string("MessengerTest.") + info->name() + "#" + std::to_string(++serial);
    }

    // Runs after a failed test body as well, so a mode set by one test does not leak into the
    // next.
    void TearDown() override { MessengerInternal::DEFAULT_MODE = savedMode_; }

    // Looks into the bus's own table, because a broadcast in a lenient mode cannot tell a missing
    // entry from an empty one.
    static bool Known(const std::string& event) { return MessengerInternal::eventTable().contains(event); }

private:
    // The framework builds a new fixture object for each test, so this reads the mode before the
    // test body can change it.
    MessengerMode savedMode_ = MessengerInternal::DEFAULT_MODE;  // restored after each test
};

TEST_F(MessengerTest, BroadcastWithoutListenersIsSilentUnlessListenersAreRequired) {
    for (const BroadcastForm& form : kBroadcastForms) {
        SCOPED_TRACE(form.kind);
        const std::string event = Event();
        // Holds only while the default mode is the lenient one, so this also pins the initial
        // value of DEFAULT_MODE.
        EXPECT_NO_THROW(form.withDefaultMode(event));
        EXPECT_NO_THROW(form.withMode(event, MessengerMode::DONT_REQUIRE_LISTENER));
        // The strict mode turns the same situation into an error that carries the event name.
        ExpectError<MessengerInternal::BroadcastException>(
            [&] { form.withMode(event, MessengerMode::REQUIRE_LISTENER); }, NoListenerText(event));
        EXPECT_FALSE(Known(event)) << "a broadcast must not create an entry";
    }
}

TEST_F(MessengerTest, BroadcastsWithoutModeFollowTheDefaultMode) {
    // Changes a process-wide setting; TearDown puts the old value back.
    MessengerInternal::DEFAULT_MODE = MessengerMode::REQUIRE_LISTENER;
    for (const BroadcastForm& form : kBroadcastForms) {
        SCOPED_TRACE(form.kind);
        const std::string event = Event();
        ExpectError<MessengerInternal::BroadcastException>([&] { form.withDefaultMode(event); }, NoListenerText(event));
        // A mode passed by the caller wins over the default, which is strict at this point.
        EXPECT_NO_THROW(form.withMode(event, MessengerMode::DONT_REQUIRE_LISTENER));
    }
}

TEST_F(MessengerTest, BroadcastOfAnotherShapeFailsBeforeAnyListenerRuns) {
    Cast cast;
    const std::string event = Event();
    // Two listeners are registered so that the log would also show a broadcast that failed
    // halfway.
    Messenger<int>::AddListener(event, &cast.a, &Probe::OnInt);
    Messenger<int>::AddListener(event, &cast.b, &Probe::OnInt);
    for (const BroadcastForm& form : kBroadcastForms) {
        // This form fits the registered listeners and would succeed.
        if (std::string(form.kind) == "void(int)") {
            continue;
        }
        SCOPED_TRACE(form.kind);
        // The lenient mode forgives a missing listener but not a wrong signature, so both calls
        // must raise the same error.
        ExpectError<MessengerInternal::BroadcastException>([&] { form.withDefaultMode(event); },
                                                           SignatureMismatchText(event));
        ExpectError<MessengerInternal::BroadcastException>(
            [&] { form.withMode(event, MessengerMode::REQUIRE_LISTENER); }, SignatureMismatchText(event));
    }
    // An empty log shows that the signature is checked before the first handler is called.
    EXPECT_TRUE(cast.log.empty());
    Messenger<int>::Broadcast(event, 4);
    // The parentheses around CallLog keep the preprocessor from splitting the macro argument at
    // the comma inside the braces.
    EXPECT_EQ(cast.log, (CallLog{"a 4", "b 4"})) << "a failed broadcast must leave the bus usable";
}

// Registers one listener of a kind on the event (first) or of a clashing kind (other).
using Registration = std::function<void(const std::string&, Cast&)>;

struct SignatureClash {
    const char* name;
    // The first pair works on probe a and the other pair on probe b, so the log shows which
    // registration took effect.
    Registration addFirst, removeFirst, addOther, removeOther;
    Broadcaster broadcastFirst;
    // The type names as the error texts print them, with std::string shortened to "string".
    const char* firstSignature;
    const char* otherSignature;
};

TEST_F(MessengerTest, ListenerOfAnotherSignatureIsRefusedAndTheTableStaysAsItWas) {
    // The rows narrow the difference step by step: another payload, then the same payload with
    // another result, then three payload types of which the last one differs.
    const SignatureClash clashes[] = {
        {"no payload against two states",
         [](const std::string& e, Cast& c) { Messenger<>::AddListener(e, &c.a, &Probe::OnPing); },
         [](const std::string& e, Cast& c) { Messenger<>::RemoveListener(e, &c.a, &Probe::OnPing); },
         [](const std::string& e, Cast& c) { Messenger<TestState, TestState>::AddListener(e, &c.b, &Probe::OnState); },
         [](const std::string& e, Cast& c) {
             Messenger<TestState, TestState>::RemoveListener(e, &c.b, &Probe::OnState);
         },
         [](const std::string& e) { Messenger<>::Broadcast(e); }, "void()", "void(TestState, TestState)"},
        {"same payload, result differs",
         [](const std::string& e, Cast& c) { Messenger<int>::AddListener(e, &c.a, &Probe::OnInt); },
         [](const std::string& e, Cast& c) { Messenger<int>::RemoveListener(e, &c.a, &Probe::OnInt); },
         [](const std::string& e, Cast& c) { Messenger<int>::AddListener(e, &c.b, &Probe::OnIntValue); },
         [](const std::string& e, Cast& c) { Messenger<int>::RemoveListener(e, &c.b, &Probe::OnIntValue); },
         [](const std::string& e) { Messenger<int>::Broadcast(e, 3); }, "void(int)", "int(int)"},
        {"last payload type differs",
         [](const std::string& e, Cast& c) { Messenger<int, float, bool>::AddListener(e, &c.a, &Probe::OnThree); },
         [](const std::string& e, Cast& c) { Messenger<int, float, bool>::RemoveListener(e, &c.a, &Probe::OnThree); },
         [](const std::string& e, Cast& c) {
             // This is another instantiation of Messenger than the one that made the entry. The
             // event table is shared between instantiations, so the clash can be found only at run
             // time.
             Messenger<int, float, std::string>::AddListener(e, &c.b, &Probe::OnThreeText);
         },
         [](const std::string& e, Cast& c) {
             Messenger<int, float, std::string>::RemoveListener(e, &c.b, &Probe::OnThreeText);
         },
         [](const std::string& e) { Messenger<int, float, bool>::Broadcast(e, 1, 2.0f, true); },
         "void(int, float, bool)", "void(int, float, string)"},
    };
    for (const SignatureClash& clash : clashes) {
        SCOPED_TRACE(clash.name);
        Cast cast;
        const std::string event = Event();
        // The part common to the add and the remove error. In the second row the add text ends
        // with "Current listeners have type void(int) and listener being added has type int(int)".
        const std::string current =
            std::string(". Current listeners have type ") + clash.firstSignature + " and listener being ";
        // Creates the entry and fixes its signature, against which the two calls below are
        // checked.
        clash.addFirst(event, cast);

        ExpectError<MessengerInternal::ListenerException>(
            [&] { clash.addOther(event, cast); },
            "Attempting to add listener with inconsistent signature for event type " + event + current +
                "added has type " + clash.otherSignature);
        // Removing with a wrong signature is an error, whereas removing an unknown handler of the
        // right signature passes silently.
        ExpectError<MessengerInternal::ListenerException>(
            [&] { clash.removeOther(event, cast); },
            "Attempting to remove listener with inconsistent signature for event type " + event + current +
                "removed has type " + clash.otherSignature);
        clash.broadcastFirst(event);
        EXPECT_EQ(cast.log.size(), 1u) << "only the first listener may be registered";

        // Taking out the last listener drops the entry together with its signature, which is why
        // the other kind is accepted right after.
        clash.removeFirst(event, cast);
        EXPECT_FALSE(Known(event));
        EXPECT_NO_THROW(clash.addOther(event, cast)) << "an event without entry takes any kind";
        // Unregisters probe b while the Cast is still alive.
        clash.removeOther(event, cast);
    }
}

struct HandlerShape {
    const char* name;
    // Both lambdas build the handler anew from the same object and function, so a removal succeeds
    // only if the bus compares handlers by what they call.
    Registration add, remove;
    Broadcaster broadcast;
    CallLog expected;
};

TEST_F(MessengerTest, EveryHandlerShapeIsCalledWithItsPayloadAndRemovedByTheSameHandler) {
    const HandlerShape shapes[] = {
        {"member function",
         [](const std::string& e, Cast& c) { Messenger<>::AddListener(e, &c.a, &Probe::OnPing); },
         [](const std::string& e, Cast& c) { Messenger<>::RemoveListener(e, &c.a, &Probe::OnPing); },
         [](const std::string& e) { Messenger<>::Broadcast(e); },
         {"a"}},
        {"const member function on a const object",
         [](const std::string& e, Cast& c) {
             // The const reference makes &probe a pointer to const, so registration has to accept
             // objects it may not modify.
             const Probe& probe = c.a;
             Messenger<>::AddListener(e, &probe, &Probe::OnPingConst);
         },
         [](const std::string& e, Cast& c) {
             const Probe& probe = c.a;
             Messenger<>::RemoveListener(e, &probe, &Probe::OnPingConst);
         },
         [](const std::string& e) { Messenger<>::Broadcast(e); },
         {"a const"}},
        {"const member function on a mutable object",
         [](const std::string& e, Cast& c) { Messenger<>::AddListener(e, &c.a, &Probe::OnPingConst); },
         [](const std::string& e, Cast& c) { Messenger<>::RemoveListener(e, &c.a, &Probe::OnPingConst); },
         [](const std::string& e) { Messenger<>::Broadcast(e); },
         {"a const"}},
        {"base-class function of a derived object",
         [](const std::string& e, Cast& c) { Messenger<>::AddListener(e, &c.derived, &Probe::OnPing); },
         [](const std::string& e, Cast& c) { Messenger<>::RemoveListener(e, &c.derived, &Probe::OnPing); },
         [](const std::string& e) { Messenger<>::Broadcast(e); },
         {"d"}},
        {"free function",
         [](const std::string& e, Cast&) { Messenger<>::AddListener(e, &FreePing); },
         [](const std::string& e, Cast&) { Messenger<>::RemoveListener(e, &FreePing); },
         [](const std::string& e) { Messenger<>::Broadcast(e); },
         {"free"}},
        {"static member function",
         [](const std::string& e, Cast&) { Messenger<>::AddListener(e, &Probe::StaticPing); },
         [](const std::string& e, Cast&) { Messenger<>::RemoveListener(e, &Probe::StaticPing); },
         [](const std::string& e) { Messenger<>::Broadcast(e); },
         {"static"}},
        {"one payload by reference",
         [](const std::string& e, Cast& c) { Messenger<const std::string&>::AddListener(e, &c.a, &Probe::OnText); },
         [](const std::string& e, Cast& c) { Messenger<const std::string&>::RemoveListener(e, &c.a, &Probe::OnText); },
         [](const std::string& e) { Messenger<const std::string&>::Broadcast(e, "hello"); },
         {"a hello"}},
        {"two payloads keep their order",
         [](const std::string& e, Cast& c) { Messenger<TestState, TestState>::AddListener(e, &c.a, &Probe::OnState); },
         [](const std::string& e, Cast& c) {
             Messenger<TestState, TestState>::RemoveListener(e, &c.a, &Probe::OnState);
         },
         [](const std::string& e) {
             // The states have the same type, so swapped arguments would compile; the log would
             // then read "a 0<-1".
             Messenger<TestState, TestState>::Broadcast(e, TestState::Gameplay, TestState::Menu);
         },
         {"a 1<-0"}},
        {"three payloads keep their order",
         [](const std::string& e, Cast& c) { Messenger<int, float, bool>::AddListener(e, &c.a, &Probe::OnThree); },
         [](const std::string& e, Cast& c) { Messenger<int, float, bool>::RemoveListener(e, &c.a, &Probe::OnThree); },
         [](const std::string& e) { Messenger<int, float, bool>::Broadcast(e, 7, 2.5f, false); },
         {"a 7 2.5 false"}},
    };
    for (const HandlerShape& shape : shapes) {
        SCOPED_TRACE(shape.name);
        Cast cast;
        const std::string event = Event();
        shape.add(event, cast);
        shape.broadcast(event);
        EXPECT_EQ(cast.log, shape.expected);

        shape.remove(event, cast);
        EXPECT_FALSE(Known(event)) << "the rebuilt handler must equal the registered one";
        // With the listener gone this broadcast reaches nobody, so the log must stay as it was.
        shape.broadcast(event);
        EXPECT_EQ(cast.log, shape.expected);
    }
}

TEST_F(MessengerTest, RemovingTheLastListenerDeletesTheEvent) {
    Cast cast;
    const std::string event = Event();
    Messenger<>::AddListener(event, &cast.a, &Probe::OnPing);
    Messenger<>::AddListener(event, &cast.b, &Probe::OnPing);

    Messenger<>::RemoveListener(event, &cast.a, &Probe::OnPing);
    EXPECT_TRUE(Known(event)) << "one listener is left";
    // The strict mode raises an error if nobody is left, so this call also proves that b is still
    // registered.
    Messenger<>::Broadcast(event, MessengerMode::REQUIRE_LISTENER);
    EXPECT_EQ(cast.log, CallLog{"b"});

    Messenger<>::RemoveListener(event, &cast.b, &Probe::OnPing);
    EXPECT_FALSE(Known(event));
    // The entry has gone with its last listener, so repeating the removal is an error and not a
    // silent no-op.
    ExpectError<MessengerInternal::ListenerException>(
        [&] { Messenger<>::RemoveListener(event, &cast.b, &Probe::OnPing); }, UnknownEventText(event));
    ExpectError<MessengerInternal::BroadcastException>(
        [&] { Messenger<>::Broadcast(event, MessengerMode::REQUIRE_LISTENER); }, NoListenerText(event));
}

TEST_F(MessengerTest, RemovingAListenerThatWasNeverAddedChangesNothing) {
    // The rows are all void() handlers, so they pass the signature check and fail only in the
    // search for an equal handler.
    const std::pair<const char*, Registration> strangers[] = {
        {"same function, another object",
         [](const std::string& e, Cast& c) { Messenger<>::RemoveListener(e, &c.b, &Probe::OnPing); }},
        {"same object, another function",
         [](const std::string& e, Cast& c) { Messenger<>::RemoveListener(e, &c.a, &Probe::OnOther); }},
        {"same object, const function",
         [](const std::string& e, Cast& c) { Messenger<>::RemoveListener(e, &c.a, &Probe::OnPingConst); }},
        {"free function", [](const std::string& e, Cast&) { Messenger<>::RemoveListener(e, &FreePing); }},
        {"same object seen through a base at another address",
         [](const std::string& e, Cast& c) { Messenger<>::RemoveListener(e, &c.derived, &Probe::OnPing); }},
    };
    for (const auto& [name, removeStranger] : strangers) {
        SCOPED_TRACE(name);
        Cast cast;
        const std::string event = Event();
        Messenger<>::AddListener(event, &cast.a, &Probe::OnPing);
        // The event is known and the signature fits, so finding no equal handler is not treated as
        // an error.
        EXPECT_NO_THROW(removeStranger(event, cast));
        Messenger<>::Broadcast(event);
        EXPECT_EQ(cast.log, CallLog{"a"});
        // The registered handler can still be removed, and the entry disappears with it.
        Messenger<>::RemoveListener(event, &cast.a, &Probe::OnPing);
        EXPECT_FALSE(Known(event));
    }
}

TEST_F(MessengerTest, ListenerAddedTwiceIsCalledTwiceAndOneRemovalDropsTheLaterRegistration) {
    Cast cast;
    const std::string event = Event();
    Messenger<>::AddListener(event, &cast.a, &Probe::OnPing);
    Messenger<>::AddListener(event, &cast.b, &Probe::OnPing);
    Messenger<>::AddListener(event, &cast.a, &Probe::OnPing);
    Messenger<>::Broadcast(event);
    // Listeners run in the order of registration, and a repeated one is not merged with the
    // earlier one.
    EXPECT_EQ(cast.log, (CallLog{"a", "b", "a"}));

    cast.log.clear();
    Messenger<>::RemoveListener(event, &cast.a, &Probe::OnPing);
    Messenger<>::Broadcast(event);
    // The remaining order shows which registration went: dropping the earlier one would leave "b",
    // "a".
    EXPECT_EQ(cast.log, (CallLog{"a", "b"}));
}

// The first of two registered actors does something to the bus during its call.
struct Reentry {
    const char* name;
    // Receives the three actors so that a case can pick its target; extra is not registered unless
    // a case does so.
    std::function<void(const std::string& event, Actor& first, Actor& second, Actor& extra)> act;
    CallLog firstBroadcast;
    // What the following broadcast logs. The action has been used up by then, so this shows just
    // the lasting effect on the list.
    CallLog secondBroadcast;
};

TEST_F(MessengerTest, ListenersChangingTheBusDuringABroadcastAffectOnlyLaterBroadcasts) {
    // A running broadcast keeps to the listeners it started with, so one removed before its turn
    // is still called and one added has to wait. In the last case the outer call logs "first", the
    // nested broadcast logs "first" and "second", and the outer one then goes on to "second".
    const Reentry cases[] = {
        {"removes itself",
         [](const std::string& e, Actor& first, Actor&, Actor&) {
             Messenger<>::RemoveListener(e, &first, &Actor::OnPing);
         },
         {"first", "second"},
         {"second"}},
        {"removes the listener after it",
         [](const std::string& e, Actor&, Actor& second, Actor&) {
             Messenger<>::RemoveListener(e, &second, &Actor::OnPing);
         },
         {"first", "second"},
         {"first"}},
        {"adds a listener",
         [](const std::string& e, Actor&, Actor&, Actor& extra) {
             Messenger<>::AddListener(e, &extra, &Actor::OnPing);
         },
         {"first", "second"},
         {"first", "second", "extra"}},
        {"adds itself again",
         [](const std::string& e, Actor& first, Actor&, Actor&) {
             Messenger<>::AddListener(e, &first, &Actor::OnPing);
         },
         {"first", "second"},
         {"first", "second", "first"}},
        {"broadcasts the same event",
         [](const std::string& e, Actor&, Actor&, Actor&) { Messenger<>::Broadcast(e); },
         {"first", "first", "second", "second"},
         {"first", "second"}},
    };
    for (const Reentry& reentry : cases) {
        SCOPED_TRACE(reentry.name);
        CallLog log;
        Actor first(log, "first");
        Actor second(log, "second");
        Actor extra(log, "extra");
        const std::string event = Event();
        // Assigned after the actors and the event exist, because the lambda refers to them. They
        // are locals of this loop pass and outlive both broadcasts.
        first.action = [&] { reentry.act(event, first, second, extra); };
        Messenger<>::AddListener(event, &first, &Actor::OnPing);
        Messenger<>::AddListener(event, &second, &Actor::OnPing);

        Messenger<>::Broadcast(event);
        EXPECT_EQ(log, reentry.firstBroadcast);
        log.clear();
        Messenger<>::Broadcast(event);
        EXPECT_EQ(log, reentry.secondBroadcast);
    }
}

// A type of its own, so that ExpectError does not catch a listener's error that the bus has
// wrapped in one of its own exceptions.
struct ListenerFault : std::runtime_error {
    using std::runtime_error::runtime_error;
};

TEST_F(MessengerTest, ErrorOfAListenerPassesOutUnchangedAndStopsOnlyThatBroadcast) {
    CallLog log;
    Actor first(log, "first");
    Actor second(log, "second");
    Actor third(log, "third");
    second.action = [] { throw ListenerFault("second failed"); };
    const std::string event = Event();
    for (Actor* actor : {&first, &second, &third}) {
        Messenger<>::AddListener(event, actor, &Actor::OnPing);
    }

    // The error leaves the broadcast at the second listener, so the third is not reached.
    ExpectError<ListenerFault>([&] { Messenger<>::Broadcast(event); }, "second failed");
    EXPECT_EQ(log, (CallLog{"first", "second"}));

    log.clear();
    // The second actor has already spent its action and now only logs, so the full list shows that
    // the error removed nobody.
    Messenger<>::Broadcast(event);
    EXPECT_EQ(log, (CallLog{"first", "second", "third"}));
}

struct ValueBroadcast {
    const char* name;
    // Registers probes a and b, in that order.
    Registration add;
    // The second argument is the callback that receives the listeners' results.
    std::function<void(const std::string&, const std::function<void(const std::string&)>&)> broadcast;
    const char* payload;  // how the listeners echo the payload
};

TEST_F(MessengerTest, ValueReturningBroadcastHandsEachResultOnBeforeTheNextListener) {
    const ValueBroadcast forms[] = {
        {"no payload",
         [](const std::string& e, Cast& c) {
             Messenger<>::AddListener(e, &c.a, &Probe::Echo0);
             Messenger<>::AddListener(e, &c.b, &Probe::Echo0);
         },
         [](const std::string& e, const std::function<void(const std::string&)>& got) {
             Messenger<>::Broadcast(e, got);
         },
         ""},
        {"one payload",
         [](const std::string& e, Cast& c) {
             Messenger<int>::AddListener(e, &c.a, &Probe::Echo1);
             Messenger<int>::AddListener(e, &c.b, &Probe::Echo1);
         },
         [](const std::string& e, const std::function<void(const std::string&)>& got) {
             // Passes a mode after the callback, which the rows without a mode leave out, so both
             // argument lists are tried with listeners present.
             Messenger<int>::Broadcast(e, 5, got, MessengerMode::REQUIRE_LISTENER);
         },
         "5"},
        {"two payloads",
         [](const std::string& e, Cast& c) {
             Messenger<TestState, TestState>::AddListener(e, &c.a, &Probe::Echo2);
             Messenger<TestState, TestState>::AddListener(e, &c.b, &Probe::Echo2);
         },
         [](const std::string& e, const std::function<void(const std::string&)>& got) {
             Messenger<TestState, TestState>::Broadcast(e, TestState::Menu, TestState::Gameplay, got);
         },
         "0,1"},
        {"three payloads",
         [](const std::string& e, Cast& c) {
             Messenger<int, float, bool>::AddListener(e, &c.a, &Probe::Echo3);
             Messenger<int, float, bool>::AddListener(e, &c.b, &Probe::Echo3);
         },
         [](const std::string& e, const std::function<void(const std::string&)>& got) {
             Messenger<int, float, bool>::Broadcast(e, 2, 0.5f, true, got, MessengerMode::DONT_REQUIRE_LISTENER);
         },
         "2 0.5 true"},
    };
    for (const ValueBroadcast& form : forms) {
        SCOPED_TRACE(form.name);
        Cast cast;
        const std::string event = Event();
        form.add(event, cast);
        // The callback writes to the same log as the listeners, which makes the interleaving
        // visible. With payload 5 it reads "a", "got a(5)", "b", "got b(5)"; results collected
        // first and handed on later would give "a", "b" and then both results.
        form.broadcast(event, [&](const std::string& result) { cast.log.push_back("got " + result); });
        const std::string payload = form.payload;
        EXPECT_EQ(cast.log, (CallLog{"a", "got a(" + payload + ")", "b", "got b(" + payload + ")"}));
        // The result type is part of the signature: even for the row without payload, a broadcast
        // that expects no result is refused.
        ExpectError<MessengerInternal::BroadcastException>([&] { Messenger<>::Broadcast(event); },
                                                           SignatureMismatchText(event));
    }
}

TEST_F(MessengerTest, EventNamesMatchExactly) {
    Cast cast;
    // The suffix gives the loop below letters to cut and to change in case.
    const std::string event = Event() + "Name";
    Messenger<>::AddListener(event, &cast.a, &Probe::OnPing);
    // For an event ending in "#5Name" the near misses end in "#5Nam", "#5Name " and "#5name": a
    // prefix, a trailing space and a different case.
    for (const std::string& near :
         {event.substr(0, event.size() - 1), event + " ", event.substr(0, event.size() - 4) + "name"}) {
        SCOPED_TRACE(near);
        // The strict mode makes a failed lookup visible, since a lenient broadcast would return
        // quietly.
        ExpectError<MessengerInternal::BroadcastException>(
            [&] { Messenger<>::Broadcast(near, MessengerMode::REQUIRE_LISTENER); }, NoListenerText(near));
    }
    EXPECT_TRUE(cast.log.empty());
}

TEST(MessageTest, EveryEventHasItsOwnTextAndOnStopTimeHoldsOnBulletShoot) {
    const std::string texts[] = {Message::PreGameStateChange, Message::PostGameStateChange,
                                 Message::OnStopSendingUnits, Message::OnStopSendingUnitsDragAndDrop,
                                 Message::OnUpdateBought,     Message::OnLastWaveStarted,
                                 Message::GUIPanelChange,     Message::OnStopTime};
    // The bus tells events apart by text, so two constants with equal text would be one event. The
    // set drops duplicates and would then be smaller than the array.
    EXPECT_EQ(std::set<std::string>(std::begin(texts), std::end(texts)).size(), std::size(texts));
    // The text differs from the constant's name, so code that uses the literal "OnStopTime" would
    // address another event.
    EXPECT_EQ(std::string(Message::OnStopTime), "OnBulletShoot");
}

}  // namespace
}  // namespace tt
