#pragma once
// Haptic feedback: the game asks for one of seven standard haptic types (or a plain vibration)
// and a back end turns that into whatever the device offers. The game never talks to a device
// directly; it goes through Haptics::Backend(), which is always usable: until a back end is
// installed it is a null back end that does nothing and reports haptics as unsupported.
#include <memory>
#include <string_view>
#include <vector>

#include "platform/device/backend_slot.h"

namespace tt {

enum class HapticType { Selection, Success, Warning, Failure, LightImpact, MediumImpact, HeavyImpact };

// "Selection", "Success", ... (for logs and test messages).
std::string_view HapticTypeName(HapticType type);

// What a haptics back end offers. A back end maps each call to its device on its own terms
// (a phone's haptic engine, a game controller's rumble); callers never fall back from one call
// to another, so a back end that cannot play a type simply does nothing for it.
class IHapticsBackend {
public:
    virtual ~IHapticsBackend() = default;
    // Whether the device can give haptic feedback at all.
    virtual bool IsSupported() = 0;
    // The platform's own plain vibration.
    virtual void DeviceVibrate() = 0;
    // The haptics layer's plain vibration.
    virtual void Vibrate() = 0;
    // One haptic of the given type, and nothing else.
    virtual void Play(HapticType type) = 0;
};

// The default: no device, nothing happens, unsupported.
class NullHapticsBackend final : public IHapticsBackend {
public:
    bool IsSupported() override { return false; }
    void DeviceVibrate() override {}
    void Vibrate() override {}
    void Play(HapticType) override {}
};

// Records every call in order, for tests. IsSupported answers `supported` (settable).
class RecordingHapticsBackend final : public IHapticsBackend {
public:
    enum class Call { IsSupported, DeviceVibrate, Vibrate, Play };
    struct Entry {
        Call call;
        HapticType type = HapticType::Selection;  // meaningful for Play only
        bool operator==(const Entry& other) const {
            return call == other.call && (call != Call::Play || type == other.type);
        }
    };

    explicit RecordingHapticsBackend(bool isSupported = true) : supported(isSupported) {}

    bool IsSupported() override;
    void DeviceVibrate() override { calls_.push_back({Call::DeviceVibrate}); }
    void Vibrate() override { calls_.push_back({Call::Vibrate}); }
    void Play(HapticType type) override { calls_.push_back({Call::Play, type}); }

    const std::vector<Entry>& Calls() const { return calls_; }
    // Only the Play calls' types, in order.
    std::vector<HapticType> PlayedTypes() const;
    void Clear() { calls_.clear(); }

    // What IsSupported answers.
    bool supported;

private:
    std::vector<Entry> calls_;  // every call, in the order it was made
};

// Install<T> comes from BackendSlot.
class Haptics : public BackendSlot<Haptics> {
public:
    // Installs `backend` for every later call; nullptr restores the null back end.
    static void SetBackend(std::unique_ptr<IHapticsBackend> backend);
    // The installed back end; never null.
    static IHapticsBackend& Backend();
};

}  // namespace tt
