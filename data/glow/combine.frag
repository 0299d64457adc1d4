// The final picture: the lit image plus its blurred glow, weighted by "glow".
uniform sampler2D originalTexture;
uniform sampler2D glowTexture;
uniform float glow;

void main()
{
    vec2 uv = gl_TexCoord[0].xy;
    vec3 original = texture2D(originalTexture, uv).rgb;
    vec3 halo = texture2D(glowTexture, uv).rgb;
    gl_FragColor = vec4(original + halo * glow, 1.0);
}
