// The editor program.
#include "EditorResources.h"
#include "editor/app/EditorApp.h"
#include "effects/animation/AnimationPack.h"
#include "platform/d3d8/gl/RasteriserThreads.h"
#include "platform/mfc/Resources.h"

int main(int argc, char** argv)
{
    ChooseRasteriserThreads(); // while this is the only thread
    SetResourceModule(&EditorResources());
    // the application object, with the editor's other globals
    if (AfxGetApp() != &g_theApp)
        return 1;
    // the clips' pack, from the folder the editor starts in
    GetAnimationPack();
    return AfxWinMain(argc, argv);
}
