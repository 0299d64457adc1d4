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
    // Immediate-mode strips without normals of their own face the camera.
    float len = length(viewNormal);
    vec3 normal = len > 1e-6 ? viewNormal / len : vec3(0.0, 0.0, 1.0);
    gl_FragData[0] = vec4(gl_Color.rgb, glow);
    gl_FragData[1] = vec4(normal, emissive);
    gl_FragData[2] = vec4(viewPosition, 1.0);
}
