#pragma once
// WaveProgressIndicator: one cell of the wave bar. Its look (plain or boss) comes from the
// template it was copied from; code only switches the highlight of the wave in progress.
#include "platform/engine/game_object.h"
#include "platform/engine/object.h"

namespace tt {

class Image;

class WaveProgressIndicator : public Component {
public:
    Ref<GameObject> Frame;  // the highlight: active only on the cell of the wave in progress
    Ref<Image> Center;      // the cell's face, set in the template and never touched by code
};

}  // namespace tt
