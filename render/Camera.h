#pragma once
#include "foundation/Matrix4.h"
#include "foundation/Vector3.h"

#include <cstdint>

class CameraBase {
public:
    CameraBase() = default;
    virtual ~CameraBase() = default;
};

// The viewer of the 3D preview: position, pitch, yaw and roll, the axes
// derived from pitch and yaw, a field of view and a view window in
// normalised device coordinates (x, y its top-left corner, then width,
// height, near and far).
class Camera : public CameraBase {
public:
    // Position and angles 0, the axes of the identity; the field of view and
    // the view window are 0 until the creator sets them.
    Camera();

    void SetAngles(const Vector3& pitchYawRoll);
    void SetPosition(const Vector3& value) { position = value; }
    void SetFieldOfView(float angle) { fieldOfView = angle; }
    Vector3* GetPosition(Vector3* out) const
    {
        *out = position;
        return out;
    }
    void SetViewWindow(float x, float y, float width, float height, float nearPlane, float farPlane);
    void GetViewWindow(float* x, float* y, float* width, float* height, float* nearPlane, float* farPlane) const;
    // Derives the axes again when the angles changed.
    void UpdateAxes();
    // The forward axis as UpdateAxes last derived it.
    Vector3 GetForward() const { return forward; }
    Matrix4 GetViewMatrix();
    // For the device's current back-buffer size.
    Matrix4 GetProjectionMatrix() const;

    Vector3 position;
    Vector3 angles; // pitch, yaw, roll in radians
    Vector3 forward;
    Vector3 right;
    Vector3 up;
    float fieldOfView;
    float viewWindow[6]; // x, y, width, height, near, far
    std::uint8_t changed;
};
