/*
 * Picks the arrow texture and the scroll sign in Start, then shifts the material's texture offset
 * along x by speed times frame time while the line is enabled.
 */
#include "towers/line_updater.h"

#include "platform/anim/renderers.h"
#include "platform/engine/time.h"

namespace tt {

void LineUpdater::Start() {
    if (!line) line = GetComponent<LineRenderer>();
    if (!line) return;
    lineMat = line->material();
    lineMat->mainTexture = isForward ? backwardMat : forwardMat;
    // A forward line scrolls backwards; the sign flips only here, once.
    if (isForward) speed = -speed;
}

void LineUpdater::Update() {
    if (line && line->enabled()) UpdateLine();
}

void LineUpdater::UpdateLine() {
    totalOffset.x += speed * Time::deltaTime();
    if (lineMat) lineMat->SetTextureOffset(Material::kMainTex, totalOffset);
}

// Clears only the running sum; the material receives the new offset at the next UpdateLine.
void LineUpdater::OnDisable() { totalOffset = glm::vec2(0.0f); }

void LineUpdater::UpdateTexture() {
    if (!lineMat && line) lineMat = line->material();
    if (lineMat) lineMat->mainTexture = isForward ? backwardMat : forwardMat;
}

}  // namespace tt
