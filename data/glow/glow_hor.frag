// Horizontal half of a separable 9-tap binomial blur; taps sampleWidth texels apart.
uniform sampler2D sourceTexture;
uniform float sampleWidth;
uniform float width;

void main()
{
    vec2 uv = gl_TexCoord[0].xy;
    vec2 stride = vec2(sampleWidth / width, 0.0);
    vec3 sum = texture2D(sourceTexture, uv).rgb * 70.0;
    sum += (texture2D(sourceTexture, uv - stride).rgb + texture2D(sourceTexture, uv + stride).rgb) * 56.0;
    sum += (texture2D(sourceTexture, uv - 2.0 * stride).rgb + texture2D(sourceTexture, uv + 2.0 * stride).rgb) * 28.0;
    sum += (texture2D(sourceTexture, uv - 3.0 * stride).rgb + texture2D(sourceTexture, uv + 3.0 * stride).rgb) * 8.0;
    sum += texture2D(sourceTexture, uv - 4.0 * stride).rgb + texture2D(sourceTexture, uv + 4.0 * stride).rgb;
    gl_FragColor = vec4(sum / 256.0, 1.0);
}
