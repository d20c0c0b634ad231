/*
 * Turns a position and three angles into view and projection matrices. SetAngles only marks the
 * axes as out of date; UpdateAxes derives them from pitch and yaw, and GetViewMatrix calls it
 * before reading them. Roll stays out of the axes and is applied to the view matrix afterwards.
 */
#include "render/Camera.h"

#include "foundation/Quaternion.h"
#include "render/RenderDeviceQueries.h"

Camera::Camera()
    : position{0, 0, 0}, angles{0, 0, 0}, forward{0, 0, 1}, right{1, 0, 0}, up{0, 1, 0}, fieldOfView(0),
      viewWindow{}, changed(0)
{
}

void Camera::SetAngles(const Vector3& pitchYawRoll)
{
    angles = pitchYawRoll;
    changed = 1;
}

void Camera::SetViewWindow(float x, float y, float width, float height, float nearPlane, float farPlane)
{
    viewWindow[0] = x;
    viewWindow[1] = y;
    viewWindow[2] = width;
    viewWindow[3] = height;
    viewWindow[4] = nearPlane;
    viewWindow[5] = farPlane;
}

void Camera::GetViewWindow(float* x, float* y, float* width, float* height, float* nearPlane, float* farPlane) const
{
    *x = viewWindow[0];
    *y = viewWindow[1];
    *width = viewWindow[2];
    *height = viewWindow[3];
    *nearPlane = viewWindow[4];
    *farPlane = viewWindow[5];
}

void Camera::UpdateAxes()
{
    if (!changed)
        return;
    Quaternion pitch, yaw;
    pitch.SetRotationAxis({1, 0, 0}, angles.x);
    yaw.SetRotationAxis({0, 1, 0}, angles.y);
    const Matrix4 m = pitch.Multiply(yaw).GetMatrix();
    Vector3 axis;
    Matrix4TransformPoint(m, {0, 0, 1}, axis);
    Vector3Normalize(forward, axis);
    // Crossing with the world's up keeps right level. A pitched camera makes this product shorter
    // than 1, and up inherits that length, so both are normalised below.
    right = Vec3Cross({0, 1, 0}, forward);
    up = Vec3Cross(forward, right);
    Vector3Normalize(up, up);
    Vector3Normalize(right, right);
    changed = 0;
}

Matrix4 Camera::GetViewMatrix()
{
    UpdateAxes();
    const Matrix4 v(right.x, up.x, forward.x, 0,             //
                    right.y, up.y, forward.y, 0,             //
                    right.z, up.z, forward.z, 0,             //
                    -Vec3Dot(position, right), -Vec3Dot(position, up), -Vec3Dot(position, forward), 1);
    Quaternion roll;
    roll.SetRotationAxis({0, 0, 1}, angles.z);
    Matrix4 result;
    Matrix4Multiply(v, roll.GetMatrix(), result);
    return result;
}

Matrix4 Camera::GetProjectionMatrix() const
{
    const float aspect = static_cast<float>(rdGetBackBufferHeight()) / static_cast<float>(rdGetBackBufferWidth());
    Matrix4 p;
    Matrix4PerspectiveFov(p, fieldOfView, aspect, viewWindow[4], viewWindow[5]);
    Matrix4 w;
    Matrix4Identity(w);
    // Maps the view window onto the full clip range: its left edge goes to -1 and its top to 1.
    // The window x -1, y 1, width 2, height 2 gives scales of 1 and offsets of 0, the identity.
    // Width and height must not be 0.
    w[0] = 2.0f / viewWindow[2];
    w[5] = 2.0f / viewWindow[3];
    w[12] = -1.0f - 2.0f * viewWindow[0] / viewWindow[2];
    w[13] = 1.0f - 2.0f * viewWindow[1] / viewWindow[3];
    Matrix4 result;
    Matrix4Multiply(p, w, result);
    return result;
}
