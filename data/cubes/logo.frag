// The geometry shader's pixel stage for the logo's boxes: as shader.frag, but each box's glow
// comes with its vertices instead of from a uniform set between boxes. A glow is a number of
// 255ths (a red channel / 255, the outline's 0.8 = 204 / 255), carried in the vertex colour's
// alpha and rounded to that number, so that every pixel gets exactly the box's glow: the
// interpolated alpha may lie a hair off it.
uniform float emissive;

varying vec3 viewPosition;
varying vec3 viewNormal;

void main()
{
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
    float glow = floor(gl_Color.a * 255.0 + 0.5) / 255.0;
    gl_FragData[0] = vec4(gl_Color.rgb, glow);
    gl_FragData[1] = vec4(normal, emissive);
    gl_FragData[2] = vec4(viewPosition, 1.0);
}
