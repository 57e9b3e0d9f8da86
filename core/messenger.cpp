/*
 * Keeps the process-wide table of event names and their listeners, and builds the error texts for
 * misuse. Adding and removing each run a check that may throw before the list is touched, then
 * change the list; removal ends by dropping an entry left empty. The broadcast templates in the
 * header call OnBroadcasting first, then copy the list found by FindListeners into a snapshot.
 * Both paths compare signatures, so a handler is not called with a payload of another shape.
 */
#include "core/messenger.h"

#include <algorithm>
#include <cstdlib>
#include <iterator>

#if __has_include(<cxxabi.h>)
#include <cxxabi.h>
#define TT_MESSENGER_DEMANGLE 1
#endif

namespace tt {

namespace messenger_detail {

namespace {

// Falls back to the raw name when the ABI header is absent or demangling fails, so an error
// message can still be built.
std::string Demangle(const char* name) {
#ifdef TT_MESSENGER_DEMANGLE
    int status = 0;
    // With a null buffer the function allocates its result with malloc, so it must be released
    // with free.
    char* readable = abi::__cxa_demangle(name, nullptr, nullptr, &status);
    if (status == 0 && readable != nullptr) {
        std::string result(readable);
        std::free(readable);
        return result;
    }
    std::free(readable);
#endif
    return name;
}

bool IsIdentifierChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// Erases every `prefix` that starts a qualified name (not the tail of a longer identifier).
void EraseQualifier(std::string& name, std::string_view prefix) {
    std::size_t at = name.find(prefix);
    while (at != std::string::npos) {
        // For "tt::", "tt::GameState" becomes "GameState", while in "att::X" the match at 1
        // follows a letter and is skipped.
        if (at == 0 || !IsIdentifierChar(name[at - 1])) {
            name.erase(at, prefix.size());
        } else {
            at += prefix.size();
        }
        // After an erase the search resumes at the same index, because the following text has
        // moved there.
        at = name.find(prefix, at);
    }
}

}  // namespace

std::string ReadableTypeName(const std::type_info& type) {
    std::string name = Demangle(type.name());
    // "tt::(anonymous namespace)::Foo" loses "tt::" here and the rest of its qualifier in the next
    // call, leaving "Foo".
    EraseQualifier(name, "tt::");
    EraseQualifier(name, "(anonymous namespace)::");
    return name;
}

}  // namespace messenger_detail

namespace {

std::string InconsistentAddMessage(std::string_view eventType, const std::string& current, const std::string& added) {
    return "Attempting to add listener with inconsistent signature for event type " + std::string(eventType) +
           ". Current listeners have type " + current + " and listener being added has type " + added;
}

std::string UnknownEventMessage(std::string_view eventType) {
    return "Attempting to remove listener for type " + std::string(eventType) +
           " but Messenger doesn't know about this event type.";
}

std::string EmptyListMessage(std::string_view eventType) {
    return "Attempting to remove listener with for event type " + std::string(eventType) +
           " but current listener is null.";
}

std::string InconsistentRemoveMessage(std::string_view eventType, const std::string& current,
                                      const std::string& removed) {
    return "Attempting to remove listener with inconsistent signature for event type " + std::string(eventType) +
           ". Current listeners have type " + current + " and listener being removed has type " + removed;
}

std::string NoListenerMessage(std::string_view eventType) {
    return "Broadcasting message " + std::string(eventType) + " but no listener found.";
}

std::string SignatureMismatchMessage(std::string_view eventType) {
    return "Broadcasting message " + std::string(eventType) +
           " but listeners have a different signature than the broadcaster.";
}

}  // namespace

MessengerInternal::EventTable& MessengerInternal::Table() {
    // Built on first use so that no static initialisation order can see it unconstructed.
    static EventTable table;
    return table;
}

const MessengerInternal::EventTable& MessengerInternal::eventTable() { return Table(); }

// Null means the event has no entry. The pointer leads into the live table, so it must not be kept
// across an add or a remove.
const std::vector<MessengerInternal::Listener>* MessengerInternal::FindListeners(std::string_view eventType) {
    const EventTable& table = Table();
    auto entry = table.find(eventType);
    return entry == table.end() ? nullptr : &entry->second;
}

void MessengerInternal::AddListener(std::string_view eventType, Listener callback) {
    OnListenerAdding(eventType, callback);
    // The lookup cannot miss, since OnListenerAdding has just made sure the entry exists.
    Table().find(eventType)->second.push_back(std::move(callback));
}

void MessengerInternal::RemoveListener(std::string_view eventType, const Listener& handler) {
    OnListenerRemoving(eventType, handler);
    std::vector<Listener>& listeners = Table().find(eventType)->second;
    // Searching from the back picks the newest of equal registrations: with [A, B, A] and handler
    // A, the last element goes and [A, B] stays.
    auto latest = std::find(listeners.rbegin(), listeners.rend(), handler);
    if (latest != listeners.rend()) {
        // A reverse iterator's base() is one element past the one it refers to, so it is advanced
        // first to make base() land on the match.
        listeners.erase(std::next(latest).base());
    }
    // This may delete the entry and the vector with it, so `listeners` must not be used
    // afterwards.
    OnListenerRemoved(eventType);
}

void MessengerInternal::OnListenerAdding(std::string_view eventType, const Listener& listenerBeingAdded) {
    EventTable& table = Table();
    auto entry = table.find(eventType);
    if (entry == table.end()) {
        entry = table.emplace(std::string(eventType), std::vector<Listener>{}).first;
    }
    const std::vector<Listener>& listeners = entry->second;
    // Checking the front is enough, because this test keeps every list to one signature. An empty
    // list accepts any signature and takes that of its first listener.
    if (!listeners.empty() && !(listeners.front().signature() == listenerBeingAdded.signature())) {
        throw ListenerException(InconsistentAddMessage(eventType, listeners.front().signature().name(),
                                                       listenerBeingAdded.signature().name()));
    }
}

void MessengerInternal::OnListenerRemoving(std::string_view eventType, const Listener& listenerBeingRemoved) {
    const std::vector<Listener>* listeners = FindListeners(eventType);
    if (listeners == nullptr) {
        throw ListenerException(UnknownEventMessage(eventType));
    }
    if (listeners->empty()) {
        throw ListenerException(EmptyListMessage(eventType));
    }
    if (!(listeners->front().signature() == listenerBeingRemoved.signature())) {
        throw ListenerException(InconsistentRemoveMessage(eventType, listeners->front().signature().name(),
                                                          listenerBeingRemoved.signature().name()));
    }
}

void MessengerInternal::OnListenerRemoved(std::string_view eventType) {
    EventTable& table = Table();
    auto entry = table.find(eventType);
    // When nothing matched, the list still has listeners and the entry stays.
    if (entry != table.end() && entry->second.empty()) {
        table.erase(entry);
    }
}

void MessengerInternal::OnBroadcasting(std::string_view eventType, MessengerMode mode) {
    // Only the presence of an entry is tested here; signatures are compared later, while the
    // snapshot is filled.
    if (mode == MessengerMode::REQUIRE_LISTENER && FindListeners(eventType) == nullptr) {
        throw BroadcastException(NoListenerMessage(eventType));
    }
}

MessengerInternal::BroadcastException MessengerInternal::CreateBroadcastSignatureException(std::string_view eventType) {
    return BroadcastException(SignatureMismatchMessage(eventType));
}

}  // namespace tt
