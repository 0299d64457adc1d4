// The final picture: the lit image plus its blurred glow, weighted by "glow", its highlights
// rolled off.
uniform sampler2D originalTexture;
uniform sampler2D glowTexture;
uniform float glow;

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
    vec2 uv = gl_TexCoord[0].xy;
    vec3 original = texture2D(originalTexture, uv).rgb;
    vec3 halo = texture2D(glowTexture, uv).rgb;
    gl_FragColor = vec4(rollOff(original + halo * glow), 1.0);
}
