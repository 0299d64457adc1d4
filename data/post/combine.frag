// The lit picture: surface colour times (emissive share + accumulated light), its highlights
// rolled off. The glow share of the surface travels on in alpha for the glow image.
uniform sampler2D texColor;
uniform sampler2D texLight;
uniform sampler2D texNormal;
uniform sampler2D texPos;
uniform float xres;
uniform float yres;

// Above this, brightness rolls off towards 1 instead of clipping, the hue kept: strongly lit
// or glowing parts stay coloured instead of turning white.
const float knee = 0.75;

vec3 rollOff(vec3 colour)
{
    float peak = max(colour.r, max(colour.g, colour.b));
    if (peak <= knee)
        return colour;
    float rolled = knee + (1.0 - knee) * (1.0 - exp((knee - peak) / (1.0 - knee)));
    return colour * (rolled / peak);
}

void main()
{
    vec2 uv = gl_FragCoord.xy * vec2(xres, yres);
    vec4 colour = texture2D(texColor, uv);
    vec3 light = texture2D(texLight, uv).rgb;
    float emissive = texture2D(texNormal, uv).a;
    gl_FragColor = vec4(rollOff(colour.rgb * (vec3(emissive) + light)), colour.a);
}
