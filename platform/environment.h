#ifndef VORBIX_PLATFORM_ENVIRONMENT_H
#define VORBIX_PLATFORM_ENVIRONMENT_H

#include <string>

// The value of the environment variable `name`; empty when it is not set.
std::string environmentValue(const char* name);

#endif
