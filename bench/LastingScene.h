#pragma once
// A benchmark program's scene, made and opened on first use and kept to the
// end of the process: the device and the window outlive the benchmarks. A
// scene that does not open ends the program.
#include <cstdlib>

template <class Scene>
Scene& LastingScene(bool (Scene::*open)())
{
    static Scene& scene = *new Scene;
    static const bool ready = (scene.*open)();
    if (!ready)
        std::abort();
    return scene;
}
