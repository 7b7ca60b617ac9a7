/*
 * Ties each face-tracking component class to the name under which the engine's component registry
 * finds it.
 */
#include "facetrack/components.h"

#include "facetrack/face_views.h"
#include "facetrack/quorvel_controller.h"
#include "facetrack/quorvel_orchestrator.h"
#include "facetrack/quorvel_retargeter.h"
#include "facetrack/remote_retargeter.h"
#include "platform/engine/component_registry.h"

namespace pelmora::facetrack {

void registerComponents() {
    namespace registry = engine::component_registry;
    // The strings are what bundles refer to, so they have to stay the same even if a class is
    // renamed.
    registry::add<QuorvelController>("QuorvelController");
    registry::add<QuorvelRetargeter>("QuorvelRetargeter");
    registry::add<QuorvelRemoteRetargeter>("QuorvelRemoteRetargeter");
    registry::add<QuorvelLandmarkRetargeter>("QuorvelLandmarkRetargeter");
    registry::add<QuorvelMeshRetargeter>("QuorvelMeshRetargeter");
    registry::add<QuorvelOrchestrator>("QuorvelOrchestrator");
}

} // namespace pelmora::facetrack
