// The lit picture: surface colour times (emissive share + accumulated light), its highlights
// rolled off. The glow share of the surface travels on in alpha for the glow image.
uniform sampler2D texColor;
uniform sampler2D texLight;
uniform sampler2D texNormal;
uniform sampler2D texPos;
uniform float xres;
uniform float yres;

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
    vec2 uv = gl_FragCoord.xy * vec2(xres, yres);
    vec4 colour = texture2D(texColor, uv);
    vec3 light = texture2D(texLight, uv).rgb;
    float emissive = texture2D(texNormal, uv).a;
    gl_FragColor = vec4(rollOff(colour.rgb * (vec3(emissive) + light)), colour.a);
}
