#ifndef VORBIX_PERSIST_PERSIST_H
#define VORBIX_PERSIST_PERSIST_H

// The persistence library: derive from IPersistObject, put PERSIST_ID(Class)
// and the member declarations in the class body and PERSIST_TYPE(Class) in
// one .cpp file.

#include <cstdio>

#include "persist/persist_exception.h"
#include "persist/persist_factory.h"
#include "persist/persist_members.h"
#include "persist/persist_object.h"
#include "persist/persist_value.h"

#endif
