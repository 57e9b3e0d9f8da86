#pragma once
// The physics facade game code includes: collider and rigid-body components, ray casts and the
// layer matrix.
#include "platform/physics/collider.h"
