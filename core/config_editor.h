#pragma once
// Settings of the editing tools. It has no fields yet; its file must still exist and hold {}.
#include "core/config_base.h"

namespace tt {

class EditorConfiguration : public ConfigurationAsset<EditorConfiguration> {
public:
    static constexpr const char* kTypeName = "EditorConfiguration";

    void ReadFields(JsonFields& in) override { (void)in; }
};

}  // namespace tt
