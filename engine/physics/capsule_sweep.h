#pragma once
// Closed-form sweeps of the mover's upright capsule (engine/physics only).
//
// The capsule is the segment from centre - halfSegment * up to centre +
// halfSegment * up, grown by `radius`. Moving it along a unit direction until it
// first touches a box is a ray against the box grown by the segment and then
// rounded by the radius, as long as one of the box's own axes is vertical (any
// yaw, and boxes turned by quarter turns); other boxes go to Bullet's general
// convex cast.
//
// Results match Bullet's convex cast: a capsule that starts touching or inside
// the box hits it at distance 0 when it moves into it and passes when it moves
// along or away from it; the normal points from the box towards the capsule and
// the point lies on the box's surface.
#include "engine/core/math.h"

namespace sky::detail {

struct SweepBox {
  Vec3 center{0};
  glm::mat3 axes{1};  // columns: the box's local axes in world space
  Vec3 half{0};
  int upAxis = -1;  // the local axis parallel to world up, -1 when the box is tilted
  bool aligned = false;  // axes are the world's: no turning in and out of the box's frame
};

// The local axis of `axes` parallel to world up (either sign), or -1.
int UprightAxis(const glm::mat3& axes);

struct CapsuleHit {
  float distance = 0;
  Vec3 normal{0};
  Vec3 point{0};
};

// Sweeps the capsule from `from` along unit `dir` for `length`. False when it
// does not touch the box on the way (or the box is tilted).
bool SweepCapsuleBox(const Vec3& from, float halfSegment, float radius, const Vec3& dir, float length,
                     const SweepBox& box, CapsuleHit& hit);

// Contact tests of an upright capsule (the segment of half length `halfSegment`
// around `centre`, grown by its radius): it touches a shape when the distance
// below is at most its radius (touching counts, as in Bullet's contact test).
// Signed distance from the segment to an upright box (negative inside it).
float UprightSegmentBoxDistance(const Vec3& centre, float halfSegment, const SweepBox& box);
// Distance from the segment to a point.
float UprightSegmentPointDistance(const Vec3& centre, float halfSegment, const Vec3& p);
// Distance between two upright segments.
float UprightSegmentsDistance(const Vec3& a, float halfA, const Vec3& b, float halfB);

// The same against another upright capsule (another mover).
bool SweepCapsuleCapsule(const Vec3& from, float halfSegment, float radius, const Vec3& dir, float length,
                         const Vec3& otherCenter, float otherHalfSegment, float otherRadius, CapsuleHit& hit);

}  // namespace sky::detail
