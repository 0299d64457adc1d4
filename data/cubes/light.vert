// One point light: its box in camera space; the lit pixels are read back from the geometry
// buffer in the fragment stage.
uniform mat4 projectmatrix;
uniform mat4 cameramatrix;

void main()
{
    gl_FrontColor = gl_Color;
    gl_BackColor = gl_Color;
    gl_Position = projectmatrix * (cameramatrix * gl_Vertex);
}
