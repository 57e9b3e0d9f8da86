#pragma once
// The seven configuration assets, each read through its static instance():
// GameplayConfiguration::instance()->BaseUnitSpeed.
#include "core/config_assets.h"
#include "core/config_audio.h"
#include "core/config_base.h"
#include "core/config_editor.h"
#include "core/config_gameplay.h"
#include "core/config_gui.h"
#include "core/config_levels.h"
#include "core/config_upgrade.h"
