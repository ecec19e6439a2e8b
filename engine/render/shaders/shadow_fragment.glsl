// Shadow-map fragment stage: depth only.
void main() {}
