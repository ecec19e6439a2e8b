// Skinning: the frame's joint matrices live in a buffer texture, four texels a matrix.
// An item's joints start at u_joint_offset; -1 means the item is not skinned.
uniform int u_joint_offset;
uniform samplerBuffer u_joints;

layout(location = 5) in uvec4 a_joint_indices;
layout(location = 6) in vec4 a_joint_weights;

mat4 joint_matrix(uint joint) {
    int base = (u_joint_offset + int(joint)) * 4;
    return mat4(texelFetch(u_joints, base), texelFetch(u_joints, base + 1),
                texelFetch(u_joints, base + 2), texelFetch(u_joints, base + 3));
}

// Model space to world space of this vertex: its joints' matrices mixed by its weights.
mat4 skin_matrix() {
    return a_joint_weights.x * joint_matrix(a_joint_indices.x) +
           a_joint_weights.y * joint_matrix(a_joint_indices.y) +
           a_joint_weights.z * joint_matrix(a_joint_indices.z) +
           a_joint_weights.w * joint_matrix(a_joint_indices.w);
}
