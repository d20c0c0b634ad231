#include "effects/PlaybackClock.h"
