#pragma once
// The playback clock of the live preview (built with the sound layer).
