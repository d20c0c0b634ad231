#pragma once

// The C library's rand() sequence, as the procedural stages and the editor's
// projection colours draw from it. Tests seed it or put a scripted source in
// its place.
using SceneRandomSource = int (*)();

int SceneRandom();
// The source from now on (null: the C library's rand); returns the previous one.
SceneRandomSource SetSceneRandomSource(SceneRandomSource source);
void SeedSceneRandom(unsigned seed);
