// Writes the geometry buffer (see cubes/shader.frag): colour and glow, normal and emissive,
// position. Surfaces darken towards the ground, where less sky reaches them, and turn darker
// away from a soft light from above and behind the camera, so halls and hills keep their shape
// where no point light reaches them.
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
    vec3 sky = normalize(vec3(0.45, 0.8, 0.4));
    float shade = 0.4 + 0.6 * max(dot(normal, sky), 0.0);
    gl_FragData[0] = vec4(gl_Color.rgb * occlusion * shade, glow);
    gl_FragData[1] = vec4(normal, emissive);
    gl_FragData[2] = vec4(viewPosition, 1.0);
}
