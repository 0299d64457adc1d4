// Adds one point light to the light buffer (blended with source alpha, one). The light
// reaches 1 / lightsize units; power sharpens its falloff, so a strong light makes a bright
// pool close to it and a weak one spreads over its whole reach.
uniform sampler2D texPos;
uniform sampler2D texNormal;
uniform sampler2D texColor;
uniform mat4 cameramatrix;
uniform vec3 lightpos;
uniform float lightsize;
uniform float power;
uniform float xres;
uniform float yres;

// Brightness right at the light.
const float peak = 4.0;

void main()
{
    vec2 uv = gl_FragCoord.xy * vec2(xres, yres);
    vec3 position = texture2D(texPos, uv).xyz;
    vec3 normal = texture2D(texNormal, uv).xyz;
    // Pixels where no geometry was drawn keep the cleared normal of length 0.
    float normalLength = length(normal);
    if (normalLength < 0.5)
        discard;
    // Additively drawn points sum their normals.
    normal /= normalLength;
    vec3 toLight = (cameramatrix * vec4(lightpos, 1.0)).xyz - position;
    float distance = length(toLight);
    float reach = clamp(1.0 - distance * lightsize, 0.0, 1.0);
    if (reach <= 0.0)
        discard;
    float falloff = peak * pow(reach, max(power, 0.0) * 0.25);
    float diffuse = distance > 1e-5 ? max(dot(normal, toLight / distance), 0.0) : 1.0;
    // A little wrap-around keeps faces turned away from the light from going fully black.
    float shade = diffuse * 0.8 + 0.2;
    gl_FragColor = vec4(gl_Color.rgb * shade * falloff, 1.0);
}
