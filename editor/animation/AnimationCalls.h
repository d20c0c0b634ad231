#pragma once

// Opens the browse window to pick a particle system for the Animation
// dialog's Filename edit (its mode -3).
void OpenBrowseWindowForAnimation();
