// Registers the face-tracking components that bundles may name: "QuorvelController",
// "QuorvelRetargeter" (with its settings, the recipe among them), "QuorvelRemoteRetargeter",
// "QuorvelLandmarkRetargeter", "QuorvelMeshRetargeter" and "QuorvelOrchestrator".
#pragma once

namespace pelmora::facetrack {

void registerComponents();

} // namespace pelmora::facetrack
