// Shadow-map fragment stage: depth only; alpha-masked materials cut their holes. Built with
// NO_ALPHA_MASK for casters without a mask, which leaves nothing to do here.
#ifndef NO_ALPHA_MASK
in vec2 v_uv0;

uniform sampler2D u_base_color_texture;
uniform vec4 u_base_color;
// Below 0 for materials without a mask.
uniform float u_alpha_cutoff;
#endif

void main() {
#ifndef NO_ALPHA_MASK
    if (u_alpha_cutoff >= 0.0 && (u_base_color * texture(u_base_color_texture, v_uv0)).a <
                                     u_alpha_cutoff) {
        discard;
    }
#endif
}
