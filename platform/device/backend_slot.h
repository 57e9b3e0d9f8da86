#pragma once
// BackendSlot: what every device service with one replaceable back end offers on top of its own
// SetBackend: Install<T>(args...) makes a new T, installs it and hands it back, so a caller (a
// test, a platform's start-up) keeps a typed reference to the back end it put in.
#include <memory>
#include <utility>

namespace tt {

template <class Service>
class BackendSlot {
public:
    // Installs a new T and returns it; it lives until the next SetBackend or Install.
    template <class T, class... Args>
    static T& Install(Args&&... args) {
        auto backend = std::make_unique<T>(std::forward<Args>(args)...);
        T& ref = *backend;
        Service::SetBackend(std::move(backend));
        return ref;
    }
};

}  // namespace tt
