#include "ui/wave_progress_indicator.h"
