/*
 * Maps names to builder functions in one process-wide table. Instantiate gets an unplaced
 * hierarchy from Build, parents and positions its root, and only then has the engine make it live.
 */
#include "platform/engine/templates.h"

#include <map>

#include "platform/engine/engine.h"
#include "platform/engine/log.h"

namespace tt {
namespace {

// Created on first use, so Register also works during static initialization; std::less<> allows
// lookup by string_view without a temporary string.
std::map<std::string, TemplateBuilder, std::less<>>& Table() {
    static std::map<std::string, TemplateBuilder, std::less<>> table;
    return table;
}

}  // namespace

// Registering a name again replaces its builder.
void Templates::Register(std::string name, TemplateBuilder builder) { Table()[std::move(name)] = std::move(builder); }

bool Templates::Exists(std::string_view name) { return Table().find(name) != Table().end(); }

std::vector<std::string> Templates::Names() {
    std::vector<std::string> out;
    for (const auto& [k, v] : Table()) out.push_back(k);
    return out;
}

GameObject* Templates::Build(std::string_view name) {
    auto it = Table().find(name);
    if (it == Table().end()) {
        Log::Error("No template named '" + std::string(name) + "'");
        return nullptr;
    }
    return it->second();
}

GameObject* Templates::Instantiate(std::string_view name, glm::vec3 position, glm::quat rotation, Transform* parent) {
    GameObject* root = Build(name);
    if (!root) return nullptr;
    if (parent) root->transform()->SetParent(parent, false);
    // The pose is in world space, so the parent must already be set.
    root->transform()->SetPositionAndRotation(position, rotation);
    Engine::MakeLive(root);
    return root;
}

}  // namespace tt
