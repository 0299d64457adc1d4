// Static scene meshes (halls, ground): camera-space position and normal for the geometry
// buffer, the current colour as the surface colour, the model height for the shading.
attribute vec3 va_position;
attribute vec3 va_normal;

uniform mat4 projectmatrix;
uniform mat4 cameramatrix;
uniform mat4 normalmatrix;

varying vec3 viewPosition;
varying vec3 viewNormal;
varying float modelHeight;

void main()
{
    vec4 position = cameramatrix * vec4(va_position, 1.0);
    viewPosition = position.xyz;
    viewNormal = (normalmatrix * vec4(va_normal, 0.0)).xyz;
    modelHeight = va_position.y;
    gl_FrontColor = gl_Color;
    gl_BackColor = gl_Color;
    gl_Position = projectmatrix * position;
}
