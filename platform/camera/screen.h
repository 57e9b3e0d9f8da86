#pragma once
// The size of the window or device screen in pixels. The app writes it when the window opens
// or is resized; headless runs keep the portrait phone default. Cameras take their aspect from
// it and the UI canvas scales its reference resolution to it.

namespace tt {

class Screen {
public:
    static constexpr int kDefaultWidth = 1080;
    static constexpr int kDefaultHeight = 1920;

    static inline int width = kDefaultWidth;    // pixels across; kept at 1 or more by SetSize
    static inline int height = kDefaultHeight;  // pixels down; kept at 1 or more by SetSize

    // Sizes below one pixel (a minimised window) are held at one so that no aspect divides by 0.
    static void SetSize(int w, int h);
    static float aspect() { return static_cast<float>(width) / static_cast<float>(height); }
    // Back to the default size; Engine::ResetForTesting does this too.
    static void ResetForTesting() { SetSize(kDefaultWidth, kDefaultHeight); }
};

}  // namespace tt
