// Adds one point light to the light buffer (blended with source alpha, one). The light
// reaches 1 / lightsize units and fades linearly; power sets its brightness in doublings.
uniform sampler2D texPos;
uniform sampler2D texNormal;
uniform sampler2D texColor;
uniform mat4 cameramatrix;
uniform vec3 lightpos;
uniform float lightsize;
uniform float power;
uniform float xres;
uniform float yres;

void main()
{
    vec2 uv = gl_FragCoord.xy * vec2(xres, yres);
    vec4 position = texture2D(texPos, uv);
    vec3 normal = texture2D(texNormal, uv).xyz;
    // Pixels where no geometry was drawn keep the cleared normal of length 0.
    if (dot(normal, normal) < 0.25)
        discard;
    vec3 toLight = (cameramatrix * vec4(lightpos, 1.0)).xyz - position.xyz;
    float distance = length(toLight);
    float reach = clamp(1.0 - distance * lightsize, 0.0, 1.0);
    float falloff = reach * log2(1.0 + max(power, 0.0));
    float diffuse = distance > 1e-5 ? max(dot(normal, toLight / distance), 0.0) : 1.0;
    // A little wrap-around keeps faces turned away from the light from going fully black.
    float shade = diffuse * 0.8 + 0.2;
    gl_FragColor = vec4(gl_Color.rgb * shade * falloff, 1.0);
}
