#pragma once

struct ProjectionRecord;
struct SceneObject;

// Adds (du, dv) to the UV of every vertex of the projection, once each.
void AddToProjectionUvs(SceneObject& record, const ProjectionRecord& projection, float du, float dv);
// True when the normal and up span a plane to project onto.
bool HasProjectionAxes(const float normal[3], const float up[3]);
