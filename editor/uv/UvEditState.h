#pragma once
#include "platform/win32/WinTypes.h"

#include <cstdint>

// The selection's bounds on screen (from the last paint) and in UV space,
// its centre and the rotation angle in degrees.
struct UvSelectionFrame {
    std::int32_t minX = kNoScreenMin;
    std::int32_t minY = kNoScreenMin;
    std::int32_t maxX = kNoScreenMax;
    std::int32_t maxY = kNoScreenMax;
    float centreU = 0;
    float centreV = 0;
    float angle = 0;
    float minU = kNoUvMin;
    float minV = kNoUvMin;
    float maxU = kNoUvMax;
    float maxV = kNoUvMax;

    static constexpr std::int32_t kNoScreenMin = 76543210;
    static constexpr std::int32_t kNoScreenMax = -76543210;
    static constexpr float kNoUvMin = 123456.0f;
    static constexpr float kNoUvMax = -123456.0f;
    // True when the last paint found a selected corner.
    bool HasScreenBounds() const { return minX != kNoScreenMin; }
};

// Tools and drags.
enum : std::uint16_t {
    kUvToolSelect = 1,
    kUvToolMove = 2,
    kUvToolRotate = 4,
    kUvToolScale = 8,
    kUvDragNone = 0,
    kUvDragRubberBand = 1,
    kUvDragMove = 2,
    kUvDragRotate = 4,
    kUvDragScale = 8,
};

// Action codes of one pass over the UV triangles on display.
enum : int {
    kUvHover = 1,
    kUvRubberBand = 2,
    kUvMove = 3,
    kUvPickCorner = 4,
    kUvMeasure = 5,
    kUvRotate = 6,
    kUvScale = 7,
    kUvMirrorU = 8,
    kUvMirrorV = 9,
    kUvClick = 10,
    kUvSnap = 11,
    kUvClearCorners = 14,
};

// Everything the texture window knows about UV editing, without the window:
// the view onto the texture, the pointer, the tool and the switches.
struct UvEditState {
    UvSelectionFrame frame;
    COLORREF slinecolor = 0x0000FF;
    COLORREF bgcolor = 0;
    COLORREF objlinecolor = 0x94EC90;
    COLORREF linecolor = 0xFFFFFF;
    double zoom = 1.0;
    std::int32_t panX = 0;
    std::int32_t panY = 0;
    std::int32_t pointerX = 0;
    std::int32_t pointerY = 0;
    std::int32_t pressX = 0;
    std::int32_t pressY = 0;
    std::uint8_t moved = 0;
    std::uint16_t drag = kUvDragNone;
    std::uint16_t tool = kUvToolMove;
    std::int32_t hover = 0;
    std::uint8_t selectConnected = 0;
    std::uint8_t alignToPixel = 0;
    std::uint8_t tiles = 0;
    std::uint8_t selectById = 1;
    std::uint8_t lockUv = 0;
    std::uint8_t lockProjectionPosition = 0;
    std::int32_t lastClickedProjection = -1;
    std::int32_t lastClickedObject = -1;
    std::uint8_t pointerOver = 1;
    std::uint8_t hideHidden = 0;
    std::int32_t clipboardMode = 2;
    std::uint8_t ignoreNextClipboardChange = 0;
    std::int32_t scaleHandle = 0;
    std::uint8_t showTexture = 1;
    std::int32_t scaleStartBounds[4] = {}; // min x, min y, max x, max y
    float weldRadius = 0.01f;
    std::uint8_t showWeldCircle = 0;
    std::uint8_t cylinderMapped = 0;
    // The triangle the 3D view or a click picked in its object; -1 none.
    std::int32_t pickedTriangle = -1;
};
