/*
 * Assembles the object trees that the tower and unit builders start from. Mesh parts go through
 * one path: a child is created under its parent, then given scale, mesh and shared material.
 * Figures put movement and animation on the root and the drawn body on a child.
 */
#include "scene/template_parts.h"

#include "platform/anim/animator.h"
#include "platform/engine/game_object.h"
#include "units/unit_movement.h"

namespace tt::template_parts {

GameObject* Child(GameObject* parent, std::string name, glm::vec3 localPosition) {
    GameObject* go = GameObject::Create(std::move(name));
    // Copied once, so a layer the caller gives the parent later does not reach this child.
    go->layer = parent->layer;
    go->transform()->SetParent(parent->transform(), false);
    go->transform()->set_localPosition(localPosition);
    return go;
}

namespace {

MeshRenderer* Mesh(GameObject* go, MeshKind kind, std::string_view model, glm::vec3 scale, std::string_view material) {
    go->transform()->set_localScale(scale);
    auto* mr = go->AddComponent<MeshRenderer>();
    mr->mesh = kind;
    mr->meshName = std::string(model);
    mr->set_sharedMaterial(Materials::Get(material));
    return mr;
}

}  // namespace

MeshRenderer* MeshChild(GameObject* parent, std::string name, MeshKind kind, glm::vec3 localPosition, glm::vec3 scale,
                        std::string_view material) {
    // The empty model name leaves meshName blank; the kind alone picks the shape.
    return Mesh(Child(parent, std::move(name), localPosition), kind, {}, scale, material);
}

MeshRenderer* ModelChild(GameObject* parent, std::string name, std::string_view model, glm::vec3 localPosition,
                         glm::vec3 scale, std::string_view material) {
    return Mesh(Child(parent, std::move(name), localPosition), MeshKind::Model, model, scale, material);
}

GameObject* Figure(std::string name, std::string_view material, FigureStyle style, SkinnedMeshRenderer** body) {
    GameObject* root = GameObject::Create(std::move(name));
    root->AddComponent<UnitMovement>();
    root->AddComponent<Animator>();
    GameObject* bodyGo = Child(root, "Body");
    auto* skin = bodyGo->AddComponent<SkinnedMeshRenderer>();
    skin->mesh = MeshKind::Model;
    skin->meshName = "Figure";
    skin->set_sharedMaterial(Materials::Get(material));
    bodyGo->look.figure = style.build;
    bodyGo->look.headgear = style.headgear;
    // Enemy building finds this bone by name. Root scale applies too: at 1.8 the hips stand at
    // 0.9.
    Child(root, "Hips", glm::vec3(0.0f, kFigureHipsHeight, 0.0f));
    // Callers that need no body access pass null.
    if (body) *body = skin;
    return root;
}

}  // namespace tt::template_parts
