// The geometry buffer every scene effect writes:
//   target 0: surface colour, alpha = glow (how much of it feeds the glow image)
//   target 1: camera-space normal, alpha = emissive (the share lit without any light)
//   target 2: camera-space position, alpha = 1 where geometry was drawn
// Drawn into the window instead (no geometry buffer bound), target 0 shows the colour.
uniform float emissive;
uniform float glow;

varying vec3 viewPosition;
varying vec3 viewNormal;

void main()
{
    // Everything drawn with this shader is flat-faced (boxes, facets, tube sides), but the
    // immediate-mode strips carry no normals of their own, so the face's normal comes from
    // the position's screen derivatives; it faces the camera, the side that is seen. Points
    // and lines have no face: they keep the given normal, or face the camera.
    vec3 dx = dFdx(viewPosition);
    vec3 dy = dFdy(viewPosition);
    vec3 face = cross(dx, dy);
    float faceLength = length(face);
    vec3 normal;
    if (faceLength > 0.02 * length(dx) * length(dy) && faceLength > 0.0) {
        normal = face / faceLength;
    } else {
        float len = length(viewNormal);
        normal = len > 1e-6 ? viewNormal / len : vec3(0.0, 0.0, 1.0);
    }
    gl_FragData[0] = vec4(gl_Color.rgb, glow);
    gl_FragData[1] = vec4(normal, emissive);
    gl_FragData[2] = vec4(viewPosition, 1.0);
}
