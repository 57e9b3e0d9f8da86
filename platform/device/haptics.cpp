/*
 * Keeps the one process-wide haptics back end that callers reach through Haptics, and fills in the
 * recording back end's queries.
 */
#include "platform/device/haptics.h"

namespace tt {
namespace {

// Built on first use, so even a call during static initialisation finds a back end.
std::unique_ptr<IHapticsBackend>& Installed() {
    static std::unique_ptr<IHapticsBackend> backend = std::make_unique<NullHapticsBackend>();
    return backend;
}

}  // namespace

std::string_view HapticTypeName(HapticType type) {
    switch (type) {
        case HapticType::Selection: return "Selection";
        case HapticType::Success: return "Success";
        case HapticType::Warning: return "Warning";
        case HapticType::Failure: return "Failure";
        case HapticType::LightImpact: return "LightImpact";
        case HapticType::MediumImpact: return "MediumImpact";
        case HapticType::HeavyImpact: return "HeavyImpact";
    }
    // Reached only by a value outside the enumerators, such as one cast from 7.
    return "Unknown";
}

bool RecordingHapticsBackend::IsSupported() {
    calls_.push_back({Call::IsSupported});
    return supported;
}

std::vector<HapticType> RecordingHapticsBackend::PlayedTypes() const {
    std::vector<HapticType> out;
    for (const Entry& e : calls_)
        if (e.call == Call::Play) out.push_back(e.type);
    return out;
}

void Haptics::SetBackend(std::unique_ptr<IHapticsBackend> backend) {
    // The assignment destroys the previous back end, so references obtained earlier from Backend()
    // dangle.
    Installed() = backend ? std::move(backend) : std::make_unique<NullHapticsBackend>();
}

IHapticsBackend& Haptics::Backend() { return *Installed(); }

}  // namespace tt
