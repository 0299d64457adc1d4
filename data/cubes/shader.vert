// Geometry of the immediate-mode effects: positions and normals in camera space for the
// geometry buffer, the current colour as the vertex colour.
uniform mat4 projectmatrix;
uniform mat4 cameramatrix;
uniform mat4 normalmatrix;

varying vec3 viewPosition;
varying vec3 viewNormal;

void main()
{
    vec4 position = cameramatrix * gl_Vertex;
    viewPosition = position.xyz;
    viewNormal = (normalmatrix * vec4(gl_Normal, 0.0)).xyz;
    gl_FrontColor = gl_Color;
    gl_BackColor = gl_Color;
    gl_TexCoord[0] = gl_MultiTexCoord0;
    gl_Position = projectmatrix * position;
}
