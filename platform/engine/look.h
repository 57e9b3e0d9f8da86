#pragma once
// How the renderer dresses an object beyond what its renderers say, as plain data the templates
// set on `GameObject::look`: a walking figure instead of a body mesh, scenery instead of a ground
// box or a plane, a drawn shape instead of a flat HUD rectangle. The renderer reads only this,
// never an object's name or its gameplay components, so renaming a template or an object leaves
// the picture alone. A look changes the drawing of its own object only; the default look draws
// every object as its renderers say.
//
// It is a field of every object rather than a component of its own: a component takes a slot in
// the object table, and effects seed their randomness from their slot, so adding one would
// change every effect made after it.
#include <cstdint>

namespace tt {

// The body of a walking figure. The object's skinned mesh draws as a figure (capsule body,
// sphere head, fists, blob shadow) posed from the nearest Animator at or above it.
enum class FigureBuild : uint8_t {
    None,    // not a figure: the mesh draws as its model
    Stocky,  // soldiers and the heavier enemies
    Slim,    // a narrower body for the fast ones
};

// What a figure wears on its head; tells the kinds of enemy apart at a glance.
enum class Headgear : uint8_t {
    None,          // bare-headed
    Helmet,        // a plain iron helmet
    Hood,          // a pointed hood in a darker shade of the figure's colour
    HornedHelmet,  // the iron helmet with two bone horns
};

// The scenery an object stands for.
enum class GroundKind : uint8_t {
    None,
    Island,    // its cube mesh is the ground box: drawn as a rounded island with a beach and decor
    Sea,       // its plane mesh is the sea: drawn as moving water, its height is the sea level
    Footpath,  // its bezier path is drawn as a narrow sand path; other paths are wide roads
    Building,  // a building stands on its position: the decor keeps clear of it
};

// The drawn shape of a UI image that names no sprite of its own.
enum class HudShape : uint8_t {
    None,     // a rectangle (rounded unless full screen), a card for buttons
    Coin,     // the coin art in its own gold; the image colour only fades it
    Disc,     // a round badge in the image colour
    Pointer,  // an arrowhead in the image colour pointing away from its parent's centre
};

// How the particles of the object's particle systems are coloured.
enum class ParticleTint : uint8_t {
    Own,       // each particle's own colour
    Confetti,  // the party colours in turn, each particle keeping its own fade
};

struct Look {
    FigureBuild figure = FigureBuild::None;      // a figure's body; None: the mesh is not a figure
    Headgear headgear = Headgear::None;          // only read on figures
    GroundKind ground = GroundKind::None;        // the scenery the object stands for
    HudShape hud = HudShape::None;               // only read on UI images without a sprite
    ParticleTint particles = ParticleTint::Own;  // only read on objects with particle systems

    bool operator==(const Look&) const = default;
};

}  // namespace tt
