// Writes the geometry buffer (see cubes/shader.frag): colour and glow, normal and emissive,
// position. Surfaces darken towards the ground, where less sky reaches them.
uniform float emissive;
uniform float glow;

varying vec3 viewPosition;
varying vec3 viewNormal;
varying float modelHeight;

void main()
{
    float len = length(viewNormal);
    vec3 normal = len > 1e-6 ? viewNormal / len : vec3(0.0, 0.0, 1.0);
    float occlusion = 0.65 + 0.35 * smoothstep(-0.1, 1.6, modelHeight);
    gl_FragData[0] = vec4(gl_Color.rgb * occlusion, glow);
    gl_FragData[1] = vec4(normal, emissive);
    gl_FragData[2] = vec4(viewPosition, 1.0);
}
