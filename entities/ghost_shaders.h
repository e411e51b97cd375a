#ifndef VORBIX_ENTITIES_GHOST_SHADERS_H
#define VORBIX_ENTITIES_GHOST_SHADERS_H

class IShader;

// The shaders shared by all replicas of one kind, made when the first replica
// of that kind is built and kept for the program's life. Without bump mapping
// they texture with the colour file alone.
IShader* ghostShader(const char* image, const char* alphaMap);

#endif
