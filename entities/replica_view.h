#ifndef VORBIX_ENTITIES_REPLICA_VIEW_H
#define VORBIX_ENTITIES_REPLICA_VIEW_H

#include <vector>

class CEntity;

struct CReplicaInView {
    CEntity* entity;
    // The radius of its bounding sphere on the screen, in pixels.
    double pixels;
};

// Of the replicas of one kind, those the current view (projection and
// model-view, the mirrored one in the floor's reflection) can show, nearest
// surface first: a replica hidden behind a nearer one then costs the
// rasteriser its depth test only, not its shading. Each replica is bounded
// by a sphere of boundScale times its radius.
std::vector<CReplicaInView> replicasInView(const std::vector<CEntity*>& replicas, double boundScale);
// The same pixels for one replica, drawn on its own.
double replicaPixels(const CEntity& replica, double boundScale);

#endif
