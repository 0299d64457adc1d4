// The water's colours: "color0" for the water, "color1" for the flower around the pole and
// the ring's crest. The ball is drawn emissive, so it brings its own shading: brighter where
// it faces the camera, a pale rim and a highlight. Writes the geometry buffer as
// cubes/shader.frag describes.
uniform float emissive;
uniform float glow;
uniform float waveTime;
uniform float flowerIntensity;
uniform vec3 color0;
uniform vec3 color1;

varying vec3 viewPosition;
varying vec3 viewNormal;
varying vec3 modelPosition;
varying vec2 surface;
varying float crest;

void main()
{
    float len = length(viewNormal);
    vec3 normal = len > 1e-6 ? viewNormal / len : vec3(0.0, 0.0, 1.0);

    // Seven petals around the pole that twist outwards and sway with time; the angle comes
    // from the position so the texture seam leaves no mark.
    float v = surface.y;
    float angle = atan(modelPosition.z, modelPosition.x);
    float petal = 0.5 + 0.5 * cos(angle * 7.0 + v * 14.0 + sin(waveTime * 0.7) * 1.5);
    float reach = 0.1 + 0.22 * petal * petal * petal;
    float heart = 1.0 - smoothstep(0.0, 0.06, v);
    float flower = clamp(flowerIntensity * max(1.0 - smoothstep(reach * 0.6, reach, v), heart), 0.0, 1.0);
    vec3 base = mix(color0, color1, clamp(flower + crest * 0.7, 0.0, 1.0));

    vec3 toEye = normalize(-viewPosition);
    float facing = clamp(dot(normal, toEye), 0.0, 1.0);
    float rim = pow(1.0 - facing, 3.0);
    vec3 sun = normalize(vec3(0.4, 0.7, 0.6));
    float highlight = pow(clamp(dot(reflect(-sun, normal), toEye), 0.0, 1.0), 40.0);
    vec3 colour = base * (0.45 + 0.55 * facing) + (0.5 * color1 + 0.5) * rim * 0.35 + vec3(highlight * 0.6);

    gl_FragData[0] = vec4(colour, glow);
    gl_FragData[1] = vec4(normal, emissive);
    gl_FragData[2] = vec4(viewPosition, 1.0);
}
