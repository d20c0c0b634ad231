#pragma once
#include "editor/app/EditorCore.h"
#include "editor/app/SceneRecords.h"
#include "editor/particles/EmitterRecord.h"
#include "editor/view3d/View3DWindow.h"
#include "editor/view3d/tests/TestObjects.h"
#include "effects/scene/SceneRenderer.h"
#include "testing/RenderDeviceFixture.h"
#include "testing/TempRegistry.h"

#include <array>
#include <cstring>
#include <deque>
#include <memory>
#include <string>
#include <vector>

inline const Matrix4 kIdentity{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

// One non-indexed draw: its primitive, the vertices it sent and the states it ran with.
struct DrawnPrimitive {
    std::string type; // "LINELIST", "TRIANGLELIST", ...
    DWORD fvf = 0;
    std::vector<ColouredVertex> vertices; // for XYZ | DIFFUSE draws
    DWORD fillMode = 0, alphaBlend = 0, sourceBlend = 0, destBlend = 0, zEnable = 0, colourOp0 = 0, alphaOp0 = 0;
};

// A 3D view on the recording backend: the renderer opened on a headless
// window, the editor core's scene records filled by the test, every
// DrawPrimitive captured.
class ViewTest : public RenderDeviceTest {
protected:
    ViewTest();
    ~ViewTest() override;

    // Opens the renderer and begins a frame; the draws so far are forgotten.
    void Open();
    void BeginFrame();
    // An object of `triangles` triangles on their own corners, all in one
    // projection; the corners are (i, 0, 0), (i, 1, 0), (i + 1, 0, 0) for triangle i.
    TestObject& AddObject(int triangles, int meshObjectIndex = 0);
    // Points the scene object table at the test objects.
    void PublishObjects();
    // An attachment row of one emitter at o with its direction.
    EmitterRecord& AddEmitter(const Vector3& position, const Vector3& direction);
    void PublishAttachments();
    // All corners of the captured XYZ | DIFFUSE draws, in order.
    std::vector<ColouredVertex> AllVertices() const;

    TempRegistry registry;
    std::unique_ptr<C3DViewWindow> view;
    std::vector<DrawnPrimitive> draws;
    std::deque<TestObject> objects;
    std::deque<EmitterRecord> emitters;
    std::vector<ParticleAttachment> attachments;
    std::vector<SceneObject> records;
};

bool operator==(const ColouredVertex& a, const ColouredVertex& b);
std::ostream& operator<<(std::ostream& out, const ColouredVertex& v);
