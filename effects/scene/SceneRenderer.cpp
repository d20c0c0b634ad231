/*
 * Opens the device, creates the resources the passes share, and feeds meshes to the draw list.
 * DrawMesh sets the transforms, deforms one object at a time into the scratch buffers, culls it by
 * its box and hands it to RenderDrawList as a single record. The constructor must have succeeded
 * first, which deviceReady tells. Frames are opened and closed by the two free functions at the
 * end, outside the class.
 */
#include "effects/scene/SceneRenderer.h"

#include "foundation/SineTable.h"
#include "platform/win32/Gdi.h"
#include "platform/win32/MessageBox.h"
#include "render/Mesh.h"
#include "render/RenderDeviceBuffers.h"
#include "render/RenderDeviceDepthSurfaces.h"
#include "render/RenderDeviceFonts.h"
#include "render/RenderDeviceFrame.h"
#include "render/RenderDeviceQueries.h"
#include "render/RenderDeviceStartup.h"
#include "render/RenderDeviceStates.h"
#include "render/RenderDeviceTransforms.h"
#include "render/ViewFrustum.h"

namespace {

struct ModeTry {
    int bitsPerPixel;
    int depthBits;
    int stencilBits;
    DWORD vertexProcessing;
};

// Tried from top to bottom until one is accepted, so the order is the preference: hardware vertex
// processing first, then software with ever smaller demands on stencil, depth and finally colour.
constexpr ModeTry kModeTries[] = {
    {32, 24, 8, D3DCREATE_HARDWARE_VERTEXPROCESSING}, {32, 24, 8, D3DCREATE_SOFTWARE_VERTEXPROCESSING},
    {32, 24, 4, D3DCREATE_SOFTWARE_VERTEXPROCESSING}, {32, 32, 0, D3DCREATE_SOFTWARE_VERTEXPROCESSING},
    {32, 16, 0, D3DCREATE_SOFTWARE_VERTEXPROCESSING}, {16, 16, 0, D3DCREATE_SOFTWARE_VERTEXPROCESSING},
};

// The formats of the passes, one dynamic buffer each.
constexpr DWORD kStreamFormats[] = {
    0x42, 0x102, 0x142, 0x202, 0x104, 0x144, 0x44, 0x10102, 0x10202, 0x10302, 0x110302, 0x10402, 0x10142,
};

bool OpenDevice(HWND window)
{
    for (const ModeTry& t : kModeTries)
        if (rdSetMode(window, 640, 640, t.bitsPerPixel, 75, t.depthBits, t.stencilBits, true, t.vertexProcessing))
            return true;
    return false;
}

int CreateSceneFont()
{
    HFONT font = CreateFontA(16, 10, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, OUT_DEFAULT_PRECIS,
                             CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, "Arial");
    const int slot = rdCreateFont(font);
    // Without a slot nothing else holds the font handle, so it is released here.
    if (slot < 0)
        DeleteObject(font);
    return slot;
}

ColorValue Colour(float red, float green, float blue, float alpha)
{
    ColorValue c;
    c.red = red;
    c.green = green;
    c.blue = blue;
    c.alpha = alpha;
    return c;
}

} // namespace

// An early return leaves deviceReady false, the camera null and the record and order lists empty,
// so callers have to check the flag before drawing.
SceneRenderer::SceneRenderer(HWND window)
{
    if (!rdInitialize())
        return;
    rdSelectAdapter(0);
    if (!OpenDevice(window)) {
        MessageBoxA(nullptr, "rdSetMode Failed", "Error ", MB_ICONERROR | MB_SYSTEMMODAL);
        return;
    }
    if (rdHasCubeMaps())
        CreateNormalizationCubeMap();
    // The volume path needs volume textures and at least four textures at once; otherwise the
    // falloff texture is made, and falloffFlag records which of the two exists.
    if (rdGetMaxVolumeExtent() != 0 && rdGetMaxSimultaneousTextures() > 3) {
        CreateAttenuationVolume();
        falloffFlag = 0;
    } else {
        CreateFalloffTexture();
        falloffFlag = 1;
    }
    // The size must agree with kTargetSide in the reflection passes, which set their viewport by
    // it; the depth surface has to cover the same area.
    reflectionTarget = rdCreateTexture(512, 512, 32, 0, kTextureRenderTarget, false, -1);
    reflectionDepthSurface = rdCreateDepthSurface(512, 512);
    for (DWORD stage = 0; stage < 4; ++stage)
        rdSetTextureFilter(D3DTEXF_LINEAR, D3DTEXF_LINEAR, D3DTEXF_LINEAR, stage);
    rdSetClearColor(0x0000FFFF);
    rdSetRenderState(D3DRS_LOCALVIEWER, FALSE);
    fontSlot = CreateSceneFont();
    CreateStreamBuffers();
    // Starts at the size of a dynamic vertex buffer, so only objects with more than 8192 vertices
    // make the scratch buffers grow.
    GrowScratchBuffers(kSceneBufferVertices);
    InitSineTable();

    camera = std::make_unique<Camera>();
    camera->SetPosition({0, 0, -64});
    camera->SetAngles({0, 0, 0});
    camera->SetFieldOfView(3.14159265f / 3.0f);
    camera->SetViewWindow(-1, 1, 2, 2, 0.01f, 8192);

    records.resize(kDrawRecordCount);
    order.resize(kDrawOrderCapacity);
    backupOrder.resize(kDrawOrderCapacity);

    lightPosition = {32, 32, -128};
    particleOverride = false;
    deviceReady = true;
    lightColour = Colour(1, 1, 1, 0);
    lightRange = 16384;
    ambientColour = Colour(0.1f, 0.1f, 0.1f, 0);
}

SceneRenderer::~SceneRenderer()
{
    rdShutdown();
}

void SceneRenderer::CreateStreamBuffers()
{
    for (DWORD fvf : kStreamFormats)
        rdCreateVertexBuffer(fvf, kSceneBufferVertices, true, 0);
    rdCreateIndexBuffer(kSceneBufferIndices, true);
}

void SceneRenderer::GrowScratchBuffers(int vertexCount)
{
    // The size of positionBuffer stands for all four, so they must be resized together. Growing
    // may move the storage, so pointers taken earlier must not be used afterwards.
    if (vertexCount <= static_cast<int>(positionBuffer.size()))
        return;
    colourBuffer.resize(vertexCount);
    specularBuffer.resize(vertexCount);
    positionBuffer.resize(vertexCount);
    normalBuffer.resize(vertexCount);
}

// One batch with a single part is refilled for each object. Every object is drawn before the next
// is transformed, because the next one overwrites the same scratch buffers.
void SceneRenderer::DrawMesh(Mesh& mesh, const Matrix4& placement, const int* lod)
{
    const int level = *lod;
    // Every object is placed by the one matrix.
    const std::vector<std::int32_t> matrixOfObject(mesh.GetObjectCount(), 0);

    SetDrawTransforms();
    batchList.clear();
    batchList.push_back(std::make_unique<GeometryBatch>(1));
    GeometryBatch& batch = *batchList[0];
    orderCount = 1;
    for (int i = 0; i < mesh.GetObjectCount(); ++i) {
        Material* material = mesh.GetObjectMaterial(i);
        // An object without material cannot be lit.
        if (!(mesh.GetObjectFlags(i) & kMeshTextured) || !material)
            continue;
        const int vertexCount = mesh.GetVertexCount(level, i);
        const int faceCount = mesh.Object(level, i).faceCount;
        batch.SetVertexCount(0, vertexCount);
        batch.SetFaceCount(0, faceCount);
        // Has to come before the data() pointers are taken for the transform and the batch.
        GrowScratchBuffers(vertexCount);
        mesh.TransformObjectVertices(level, i, matrixOfObject.data(), &placement, positionBuffer.data(),
                                     normalBuffer.data(), kDeformPositions | kDeformNormals | kDeformNormalize);
        batch.SetPositions(0, positionBuffer.data());
        // The box is built from the placed positions, so SetPositions must come first. Culling at
        // this point spares the remaining set-up and the lighting for objects out of view.
        batch.ComputeBounds();
        Vector3 corners[8];
        batch.GetBoxCorners(corners);
        if (IsBoxCulled(corners, 1))
            continue;
        batch.SetNormals(0, normalBuffer.data());
        batch.SetTexCoords(0, mesh.GetTexCoords(level, i));
        batch.SetFaces(0, mesh.GetFaces(level, i));
        batch.SetMaterial(0, material);
        order[0] = 0;
        records[0] = {&batch, 0, vertexCount, faceCount, material, kLitRecordColour};
        RenderDrawList();
    }
    // Destroys the batch records[0] still points to, so that record must not be read until it is
    // filled again.
    batchList.clear();
}

void SceneRenderer::SetDrawTransforms()
{
    Matrix4 identity;
    Matrix4Identity(identity);
    // Vertices reach the device already placed in the world, so the world matrix must not move
    // them again.
    rdSetTransform(kTransformWorld, identity);
    rdSetTransform(kTransformView, camera->GetViewMatrix());
    rdSetTransform(kTransformProjection, camera->GetProjectionMatrix());
    // The planes follow from the view and projection set above, so this comes after both; the copy
    // in frustumPlanes is what IsBoxCulled tests.
    rdUpdateViewFrustum();
    rdGetFrustumPlanes(frustumPlanes);
}

bool SceneRenderer::IsBoxCulled(const Vector3 corners[8], int planeSet) const
{
    struct TestedPlane {
        const Plane* plane;
        unsigned bit;
    };
    const TestedPlane frustum[5] = {
        {&frustumPlanes[kFrustumNear], 2},    {&frustumPlanes[kFrustumRight], 4},
        {&frustumPlanes[kFrustumTop], 8},     {&frustumPlanes[kFrustumBottom], 16},
        {&frustumPlanes[kFrustumFar], 32},
    };
    const TestedPlane second[5] = {
        {&secondPlanes[0], 1}, {&secondPlanes[1], 2}, {&secondPlanes[2], 4}, {&secondPlanes[3], 8},
        {&secondPlanes[4], 16},
    };
    const TestedPlane* planes = planeSet == 1 ? frustum : second;
    // Starts with all bits set, and each corner keeps only the planes it is also behind. If four
    // corners are beyond the right plane (4) and four above the top (8), nothing remains and the
    // box is kept, though it may be out of view: the test may draw too much but does not drop a
    // visible box.
    unsigned common = ~0u;
    for (int i = 0; i < 8; ++i) {
        unsigned outcode = 0;
        for (int p = 0; p < 5; ++p)
            if (planes[p].plane->Distance(corners[i]) < 0)
                outcode |= planes[p].bit;
        // A corner inside all five planes settles it, since no plane can then have the whole box
        // behind it.
        if (outcode == 0)
            return false;
        common &= outcode;
    }
    return common != 0;
}

bool BeginSceneFrame()
{
    const int result = rdBeginFrame(-1);
    return result == kFrameReady || result == kFrameWasReset;
}

void EndSceneFrame()
{
    rdEndFrame();
}
