#ifndef VORBIX_ENTITIES_PLAYER_COLOUR_H
#define VORBIX_ENTITIES_PLAYER_COLOUR_H

#include "math/vertex.h"

// The colour of a network player: seven entries indexed by the client id
// modulo 7, the server's own id 254 counting as 0.
inline CVertex playerColour(int clientId)
{
    static const CVertex colours[7] = {CVertex(1.0, 0.4, 0.4), CVertex(0.4, 1.0, 0.4), CVertex(0.4, 0.4, 1.0),
                                       CVertex(1.0, 0.4, 1.0), CVertex(1.0, 1.0, 1.0), CVertex(1.0, 1.0, 0.4),
                                       CVertex(0.4, 1.0, 1.0)};
    if (clientId == 254)
        clientId = 0;
    int index = clientId % 7;
    if (index < 0)
        index += 7;
    return colours[index];
}

#endif
