// The glow image at a quarter of the size: of each 4 x 4 block of the lit picture, what is
// brighter than the cutoff, plus the surfaces' own glow share of their colour.
uniform sampler2D tex;
uniform sampler2D texNormal;
uniform sampler2D texDepth;
uniform float cutoff;
uniform float width;
uniform float height;

void main()
{
    vec2 texel = vec2(1.0 / width, 1.0 / height);
    vec2 centre = gl_TexCoord[0].xy;
    vec3 sum = vec3(0.0);
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 4; ++x) {
            vec2 offset = (vec2(float(x), float(y)) - 1.5) * texel;
            vec4 lit = texture2D(tex, centre + offset);
            sum += max(lit.rgb - vec3(cutoff), 0.0) + lit.rgb * clamp(lit.a, 0.0, 1.0);
        }
    }
    gl_FragColor = vec4(sum / 16.0, 1.0);
}
