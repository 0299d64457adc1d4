// The lit picture: surface colour times (emissive share + accumulated light). The glow
// share of the surface travels on in alpha for the glow image.
uniform sampler2D texColor;
uniform sampler2D texLight;
uniform sampler2D texNormal;
uniform sampler2D texPos;
uniform float xres;
uniform float yres;

void main()
{
    vec2 uv = gl_FragCoord.xy * vec2(xres, yres);
    vec4 colour = texture2D(texColor, uv);
    vec3 light = texture2D(texLight, uv).rgb;
    float emissive = texture2D(texNormal, uv).a;
    gl_FragColor = vec4(colour.rgb * (vec3(emissive) + light), colour.a);
}
