#pragma once
// What the renderer draws, as plain data: materials, meshes, lines and trails. Nothing here
// talks to the graphics library; the renderer reads these components after the frame's logic.
//
// Materials are shared by name through `Materials`. A renderer starts out on a shared material;
// the first call of material() gives it its own copy (the renderer's "material instance"), so
// changing that copy's colour or texture offset changes this renderer only.
#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "platform/engine/color.h"
#include "platform/engine/game_object.h"

namespace tt {

struct Material {
    std::string name;                     // the registry's key for shared materials
    Color color{1.0f, 1.0f, 1.0f, 1.0f};  // multiplies the texture; alpha is opacity
    std::string mainTexture;              // texture name; empty draws the plain colour
    glm::vec2 mainTextureOffset{0.0f};    // texture coordinates shift by this (scrolling lines)
    glm::vec2 mainTextureScale{1.0f};     // texture repeats this often across the surface

    static constexpr std::string_view kMainTex = "_MainTex";
    // Offsets by texture property; "_MainTex" is mainTextureOffset.
    void SetTextureOffset(std::string_view property, glm::vec2 offset);
    glm::vec2 GetTextureOffset(std::string_view property) const;

    std::map<std::string, glm::vec2, std::less<>> otherTextureOffsets;  // properties besides "_MainTex"
};

// The shared materials, by name. Registering a name again updates that material in place, so
// every renderer on it sees the new values.
class Materials {
public:
    static std::shared_ptr<Material> Register(Material material);
    static std::shared_ptr<Material> Find(std::string_view name);  // nullptr when unknown
    static std::shared_ptr<Material> Get(std::string_view name);   // as Find, and warns when unknown
    static std::vector<std::string> Names();
    static void Clear();
};

// The material side shared by every kind of renderer; whether it draws is Component::enabled.
class Renderer : public Component {
public:
    // The material drawn with: the shared one, or this renderer's instance once it has one.
    std::shared_ptr<Material> sharedMaterial() const { return material_; }
    // Draws with `m` from now on; an instance made before is dropped.
    void set_sharedMaterial(std::shared_ptr<Material> m);
    void set_material(std::shared_ptr<Material> m) { set_sharedMaterial(std::move(m)); }
    // This renderer's own copy of its material, made on first use (a blank material when it
    // had none).
    std::shared_ptr<Material> material();
    bool hasMaterialInstance() const { return ownsInstance_; }

private:
    std::shared_ptr<Material> material_;
    bool ownsInstance_ = false;  // material_ is this renderer's copy, not a registry entry
};

enum class MeshKind { Cube, Sphere, Capsule, Cylinder, Plane, Quad, Model };

class MeshRenderer : public Renderer {
public:
    MeshKind mesh = MeshKind::Cube;  // primitive shape, or Model for a named model
    std::string meshName;            // the model drawn when mesh is Model ("Castle", "Figure")
};

// A body mesh posed from the animator on its object or above it.
class SkinnedMeshRenderer final : public MeshRenderer {};

enum class LineTextureMode { Stretch, Tile };

class LineRenderer : public Renderer {
public:
    float width = 0.2f;                                      // world units across
    bool useWorldSpace = true;                               // false: positions are in the object's local space
    LineTextureMode textureMode = LineTextureMode::Stretch;  // Tile repeats once per world unit

    int positionCount() const { return static_cast<int>(positions_.size()); }
    // Grows with points at the origin, or drops points from the end.
    void set_positionCount(int count);
    void SetPosition(int index, glm::vec3 position);  // out of range: ignored
    glm::vec3 GetPosition(int index) const;           // out of range: the origin
    // Replaces every point; the count becomes the number given.
    void SetPositions(std::span<const glm::vec3> positions);
    const std::vector<glm::vec3>& positions() const { return positions_; }
    // The points in world space, whichever space they are kept in.
    std::vector<glm::vec3> WorldPositions() const;

private:
    std::vector<glm::vec3> positions_;
};

struct TrailPoint {
    glm::vec3 position{0.0f};  // world space
    double birthTime = 0.0;    // game time it was recorded
};

class TrailRenderer : public Renderer {
public:
    float time = 0.5f;               // seconds a point stays; older points are dropped
    float width = 0.1f;              // world units across at the head
    bool emitting = true;            // records new points while true
    float minVertexDistance = 0.1f;  // a new point needs the object this far from the last one

    const std::vector<TrailPoint>& points() const { return points_; }
    int positionCount() const { return static_cast<int>(points_.size()); }
    void Clear() { points_.clear(); }
    // Drops points older than `time` at `now`, then records the object's position.
    void Record(double now);

    void LateUpdate() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    void ReservePoints();

    std::vector<TrailPoint> points_;  // oldest first
};

}  // namespace tt
