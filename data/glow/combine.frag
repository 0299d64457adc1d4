// The final picture: the lit image plus its blurred glow, weighted by "glow", its highlights
// rolled off.
uniform sampler2D originalTexture;
uniform sampler2D glowTexture;
uniform float glow;

// Above this, each channel rolls off towards 1 instead of clipping: strongly lit or glowing
// parts keep some of their colour instead of turning flat white.
const float knee = 0.75;

vec3 rollOff(vec3 colour)
{
    vec3 over = max(colour - vec3(knee), 0.0);
    return min(colour, vec3(knee)) + (1.0 - knee) * (vec3(1.0) - exp(-over / (1.0 - knee)));
}

void main()
{
    vec2 uv = gl_TexCoord[0].xy;
    vec3 original = texture2D(originalTexture, uv).rgb;
    vec3 halo = texture2D(glowTexture, uv).rgb;
    gl_FragColor = vec4(rollOff(original + halo * glow), 1.0);
}
