// Depth pre-pass fragment stage: nothing to shade; the standard material's vertex stage
// (mesh_vertex.glsl, built with the draw's own defines) places the depth the colour pass then
// meets exactly.
void main() {}
