// The water ball: its surface rises and falls with a swell, a ring that travels from the
// pole (+y) to the distance "ringSize" with ripples behind it, all over "waveTime".
attribute vec3 va_position;
attribute vec3 va_normal;
attribute vec2 va_uv0;

uniform mat4 projectmatrix;
uniform mat4 cameramatrix;
uniform mat4 normalmatrix;
uniform float waveTime;
uniform float ringSize;

varying vec3 viewPosition;
varying vec3 viewNormal;
varying vec3 modelPosition;
varying vec2 surface;
varying float crest;

// 0 at the +y pole, 1 at the -y pole.
float polar(vec3 p)
{
    return acos(clamp(normalize(p).y, -1.0, 1.0)) / 3.1415927;
}

float ringHeight(vec3 p)
{
    float d = polar(p) - ringSize;
    float front = exp(-d * d * 900.0);
    float ripples = d < 0.0 ? sin(d * 160.0 + waveTime * 6.0) * exp(d * 14.0) * 0.3 : 0.0;
    return front + ripples;
}

float height(vec3 p)
{
    float swell = 0.22 * sin(p.x * 0.35 + waveTime * 1.1) + 0.18 * sin(p.z * 0.42 - waveTime * 0.9)
                + 0.1 * sin((p.x + p.y) * 0.8 + waveTime * 1.7);
    return swell + 1.1 * ringHeight(p);
}

vec3 displaced(vec3 p, vec3 n)
{
    return p + n * height(p);
}

void main()
{
    vec3 n = normalize(va_normal);
    // Two directions along the surface; the pole's own normal is nearly parallel to y.
    vec3 side = abs(n.y) < 0.95 ? vec3(0.0, 1.0, 0.0) : vec3(1.0, 0.0, 0.0);
    vec3 t1 = normalize(cross(n, side));
    vec3 t2 = cross(n, t1);
    float e = 0.15;
    vec3 p0 = displaced(va_position, n);
    vec3 p1 = displaced(va_position + t1 * e, n);
    vec3 p2 = displaced(va_position + t2 * e, n);
    vec3 bent = normalize(cross(p1 - p0, p2 - p0));
    if (dot(bent, n) < 0.0)
        bent = -bent;

    vec4 position = cameramatrix * vec4(p0, 1.0);
    viewPosition = position.xyz;
    viewNormal = (normalmatrix * vec4(bent, 0.0)).xyz;
    modelPosition = va_position;
    surface = va_uv0;
    crest = clamp(ringHeight(va_position), 0.0, 1.0);
    gl_Position = projectmatrix * position;
}
