// The secondary pages' view of the scene, writing each call as a word: "blur", "unblur",
// "forceUnblur", "hidePreview", "showPreview", "portrait", "autoRotate", "loadAll".
#pragma once

#include <string>
#include <vector>

#include "screens/setting/secondary_page_scene.h"

namespace pelmora::screens {

class RecordingPageScene : public SecondaryPageScene {
public:
    std::vector<std::string> calls;
    void openGaussianFilter() override { calls.emplace_back("blur"); }
    void closeGaussianFilter() override { calls.emplace_back("unblur"); }
    void forceCloseGaussianFilter() override { calls.emplace_back("forceUnblur"); }
    void hidePreview() override { calls.emplace_back("hidePreview"); }
    void showPreview() override { calls.emplace_back("showPreview"); }
    void holdPortrait() override { calls.emplace_back("portrait"); }
    void followDevice() override { calls.emplace_back("autoRotate"); }
    void loadAll() override { calls.emplace_back("loadAll"); }
};

} // namespace pelmora::screens
