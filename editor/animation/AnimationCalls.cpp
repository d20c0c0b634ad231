#include "editor/animation/AnimationCalls.h"

// The browse window's modes arrive with the window itself.
void OpenBrowseWindowForAnimation() {}
