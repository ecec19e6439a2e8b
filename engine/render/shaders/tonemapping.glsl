// Display transforms from scene-referred linear colour to display-referred linear colour.

// ACES fitted curve.
vec3 tonemap_aces_fitted(vec3 color) {
    vec3 x = max(color, vec3(0.0));
    return clamp((x * (2.51 * x + 0.03)) / (x * (2.43 * x + 0.59) + 0.14), 0.0, 1.0);
}

// Filmic curve: a log encoding of 16.5 stops (10 below and 6.5 above 18 % grey), an S-shaped
// contrast curve through (log of mid-grey, 0.5), then back to linear display light.
vec3 tonemap_filmic(vec3 color) {
    const float pivot = 10.0 / 16.5;
    vec3 x = max(color, vec3(1e-10));
    vec3 l = clamp((log2(x / 0.18) + 10.0) / 16.5, 0.0, 1.0);
    vec3 ratio = (1.0 - l) / max(l, vec3(1e-6)) * (pivot / (1.0 - pivot));
    vec3 y = 1.0 / (1.0 + pow(ratio, vec3(1.6)));
    return pow(y, vec3(2.2));
}

// 0 = none, 1 = ACES fitted, 2 = filmic. A program built with TONEMAPPING defined to one of
// these has that curve alone and ignores `mode`.
vec3 tonemap(vec3 color, int mode) {
#if defined(TONEMAPPING)
#if TONEMAPPING == 1
    return tonemap_aces_fitted(color);
#elif TONEMAPPING == 2
    return tonemap_filmic(color);
#else
    return color;
#endif
#else
    if (mode == 1) {
        return tonemap_aces_fitted(color);
    }
    if (mode == 2) {
        return tonemap_filmic(color);
    }
    return color;
#endif
}
