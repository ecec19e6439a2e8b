// Bloom: one upsampling step (3×3 tent); the blend state mixes it into the larger level.
#include "render/bloom_tap.glsl"

void main() {
    vec3 color = tap(vec2(0.0)) * 4.0;
    color += (tap(vec2(0.0, 1.0)) + tap(vec2(-1.0, 0.0)) + tap(vec2(1.0, 0.0)) +
              tap(vec2(0.0, -1.0))) * 2.0;
    color += tap(vec2(-1.0, 1.0)) + tap(vec2(1.0, 1.0)) + tap(vec2(-1.0, -1.0)) +
             tap(vec2(1.0, -1.0));
    o_color = vec4(color / 16.0, 1.0);
}
