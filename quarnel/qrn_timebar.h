// Geometry of the time bar, in normalised device coordinates.
#pragma once

namespace zolvane::quarnel {

// The bar's centre line for a place: 0 top, 1 middle, 2 bottom.
float osdCentreLine(int location);
// The left edge of the marker of a time on a bar of the demo length; false (nothing to draw)
// when the length is not positive.
bool osdMarkerLeft(float time, float length, float* left);

} // namespace zolvane::quarnel
