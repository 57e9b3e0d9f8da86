/*
 * Keeps the named materials in one registry and holds the data behind the line and trail
 * components. Renderers share a material through a shared pointer until material() swaps in a
 * private copy, which later registry updates no longer reach. Lines store their points as given
 * and convert them to world space only on request. Trails sample their object's position late in
 * each frame, dropping expired points first.
 */
#include "platform/anim/renderers.h"

#include <algorithm>

#include <glm/geometric.hpp>

#include "platform/engine/log.h"
#include "platform/engine/time.h"

namespace tt {
namespace {

// Built on first use, so it is ready whenever the first caller arrives. The transparent comparator
// lets lookups take a string_view without making a string.
std::map<std::string, std::shared_ptr<Material>, std::less<>>& Registry() {
    static std::map<std::string, std::shared_ptr<Material>, std::less<>> registry;
    return registry;
}

}  // namespace

// ---- Material --------------------------------------------------------------------------------

void Material::SetTextureOffset(std::string_view property, glm::vec2 offset) {
    // The main texture never enters the map; GetTextureOffset makes the same split, so both must
    // change together.
    if (property == kMainTex) {
        mainTextureOffset = offset;
        return;
    }
    auto it = otherTextureOffsets.find(property);
    if (it == otherTextureOffsets.end()) otherTextureOffsets.emplace(std::string(property), offset);
    else it->second = offset;
}

glm::vec2 Material::GetTextureOffset(std::string_view property) const {
    if (property == kMainTex) return mainTextureOffset;
    auto it = otherTextureOffsets.find(property);
    return it == otherTextureOffsets.end() ? glm::vec2(0.0f) : it->second;
}

// ---- Materials -------------------------------------------------------------------------------

std::shared_ptr<Material> Materials::Register(Material material) {
    auto& reg = Registry();
    auto it = reg.find(material.name);
    // Assigning into the existing object keeps its address, which is how renderers already holding
    // it see the new values.
    if (it != reg.end()) {
        *it->second = std::move(material);
        return it->second;
    }
    // The key is copied out first because the next line moves the material, name included.
    std::string key = material.name;
    auto shared = std::make_shared<Material>(std::move(material));
    reg.emplace(std::move(key), shared);
    return shared;
}

std::shared_ptr<Material> Materials::Find(std::string_view name) {
    auto it = Registry().find(name);
    return it == Registry().end() ? nullptr : it->second;
}

std::shared_ptr<Material> Materials::Get(std::string_view name) {
    auto m = Find(name);
    if (!m) Log::Warning("No material named '" + std::string(name) + "'");
    return m;
}

// Names come out sorted, as the map is ordered by key.
std::vector<std::string> Materials::Names() {
    std::vector<std::string> out;
    for (const auto& [name, m] : Registry()) out.push_back(name);
    return out;
}

// Drops only the registry's references. A renderer keeps the material it holds, but registering
// that name afterwards makes a new object which that renderer does not follow.
void Materials::Clear() { Registry().clear(); }

// ---- Renderer --------------------------------------------------------------------------------

void Renderer::set_sharedMaterial(std::shared_ptr<Material> m) {
    material_ = std::move(m);
    // Without this reset, the next material() would hand out the shared object itself, and edits
    // would show on every renderer using it.
    ownsInstance_ = false;
}

// The first call copies and later calls return the same copy, so reading through this also
// detaches the renderer; sharedMaterial() does not.
std::shared_ptr<Material> Renderer::material() {
    if (!ownsInstance_) {
        auto copy = std::make_shared<Material>(material_ ? *material_ : Material{});
        copy->name += " (Instance)";
        material_ = std::move(copy);
        ownsInstance_ = true;
    }
    return material_;
}

// ---- LineRenderer ----------------------------------------------------------------------------

void LineRenderer::set_positionCount(int count) { positions_.resize(count > 0 ? static_cast<size_t>(count) : 0); }

void LineRenderer::SetPosition(int index, glm::vec3 position) {
    // The sign is checked before the cast, since a negative index would turn into a huge size_t.
    if (index >= 0 && index < positionCount()) positions_[static_cast<size_t>(index)] = position;
}

glm::vec3 LineRenderer::GetPosition(int index) const {
    return index >= 0 && index < positionCount() ? positions_[static_cast<size_t>(index)] : glm::vec3(0.0f);
}

void LineRenderer::SetPositions(std::span<const glm::vec3> positions) {
    positions_.assign(positions.begin(), positions.end());
}

std::vector<glm::vec3> LineRenderer::WorldPositions() const {
    if (useWorldSpace) return positions_;
    std::vector<glm::vec3> out;
    out.reserve(positions_.size());
    for (const glm::vec3& p : positions_) out.push_back(transform()->TransformPoint(p));
    return out;
}

// ---- TrailRenderer ---------------------------------------------------------------------------

void TrailRenderer::Record(double now) {
    // Points are stored oldest first, so the scan can stop at the first one still young enough.
    // With time 0.5 and now 10.0, a point born at 9.4 goes and one born at 9.5 stays.
    size_t keep = 0;
    while (keep < points_.size() && now - points_[keep].birthTime > static_cast<double>(time)) ++keep;
    points_.erase(points_.begin(), points_.begin() + static_cast<std::ptrdiff_t>(keep));
    // Expiry has already run, so a trail that stops emitting still shrinks away.
    if (!emitting) return;
    const glm::vec3 p = transform()->position();
    if (points_.empty() || glm::distance(points_.back().position, p) >= minVertexDistance) {
        ReservePoints();
        points_.push_back({p, now});
    }
}

// A trail holds at most one point per frame for `time` seconds. Room for that many at 60 frames
// per second is made once, when the trail goes live, so a flying trail does not regrow its
// storage frame after frame, and a reused clone keeps the storage it had.
void TrailRenderer::ReservePoints() {
    // The default time of 0.5 gives 0.5 × 60 + 2 = 32 points. Clear() keeps the capacity, so
    // re-enabling does not allocate again.
    if (points_.capacity() == 0) points_.reserve(static_cast<size_t>(std::max(0.0f, time) * 60.0f) + 2);
}

void TrailRenderer::OnEnable() { ReservePoints(); }

void TrailRenderer::LateUpdate() { Record(Time::timeAsDouble()); }

// A trail does not survive its object's deactivation, so a reused clone does not draw a streak
// from where it was last seen.
void TrailRenderer::OnDisable() { Clear(); }

}  // namespace tt
