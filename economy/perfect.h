#pragma once
// Perfect: the bonus pickup. It counts down for PerfectVisibilityTime seconds on its progress
// image and then disappears; the first player unit that walks through it before that pays a
// burst of flying coins, once.
#include "platform/engine/color.h"
#include "platform/engine/game_object.h"

namespace tt {

class Collider;
class Image;

class Perfect : public Component {
public:
    // Share of the lifetime left below which the countdown shows alarmColor, then failColor.
    static constexpr float kAlarmShare = 0.4f;
    static constexpr float kFailShare = 0.2f;
    // Seconds between the collection and the pickup's removal.
    static constexpr float kPickedUpDestroyDelay = 0.1f;
    // Seconds between two of the flying coins of one collection.
    static constexpr float kCoinDelayStep = 0.03f;

    // The countdown ring; its fill amount is the share of the lifetime left.
    Ref<Image> ProgressImage;
    // Countdown colour while less than 40 % of the lifetime is left.
    Color alarmColor{0.96f, 0.55f, 0.15f, 1.0f};
    // Countdown colour while less than 20 % of the lifetime is left (wins over alarmColor).
    Color failColor{0.85f, 0.27f, 0.23f, 1.0f};

    // One flying coin per PerfectAdditionalCoins, each from a point within 1 unit (x and z) of
    // the pickup, started 0.03 s after the previous one.
    void PerfectPickedUp();

    void Start() override;
    void Update() override;
    void OnTriggerEnter(Collider* other) override;

    float Timer() const { return timer; }
    float Prog() const { return prog; }
    bool PickedUp() const { return pickedup; }

private:
    void DestroyPickup();

    // Seconds since the pickup appeared.
    float timer = 0.0f;
    // Lifetime in seconds, read from the configuration at the first frame.
    float visibleTime = 3.0f;
    // Share of the lifetime left: 1 at the start, 0 at the end.
    float prog = 1.0f;
    // Set by the first player contact; every later contact is ignored.
    bool pickedup = false;
};

// Makes `root` a bonus pickup counting down on `progressImage` (the template's builder calls it).
Perfect* AddPerfectPickup(GameObject* root, Image* progressImage);

}  // namespace tt
