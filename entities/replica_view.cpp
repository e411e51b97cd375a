/*
 * Culls replicas against the current view and orders the rest for drawing. The view is read from
 * the current matrices at the call, so they must be set up before it.
 */
#include "entities/replica_view.h"

#include <algorithm>
#include <utility>

#include "entities/entity.h"
#include "gfx/view_volume.h"

std::vector<CReplicaInView> replicasInView(const std::vector<CEntity*>& replicas, double boundScale)
{
    const CViewVolume view = CViewVolume::current();
    std::vector<std::pair<double, CReplicaInView>> nearest;
    nearest.reserve(replicas.size());
    for (CEntity* replica : replicas) {
        const double bound = boundScale * replica->m_dRadius;
        if (view.touchesSphere(replica->m_Pos, bound))
            nearest.emplace_back(view.eyeDistance(replica->m_Pos) - bound,
                                 CReplicaInView{replica, bound * view.pixelsPerUnit(replica->m_Pos)});
    }
    // The key is the distance to the near surface: a centre at 10 with bound 2 (key 8) precedes
    // one at 9 with bound 0.5 (key 8.5). Ties keep their input order.
    std::stable_sort(nearest.begin(), nearest.end(),
                     [](const std::pair<double, CReplicaInView>& a, const std::pair<double, CReplicaInView>& b) {
                         return a.first < b.first;
                     });
    std::vector<CReplicaInView> inView;
    inView.reserve(nearest.size());
    for (const auto& entry : nearest)
        inView.push_back(entry.second);
    return inView;
}

double replicaPixels(const CEntity& replica, double boundScale)
{
    return boundScale * replica.m_dRadius * CViewVolume::current().pixelsPerUnit(replica.m_Pos);
}
