// The asynchronous action creators: one for each server call that the interface starts. Each
// makes a thunk; dispatching it starts the call and returns the promise of its handling, which
// resolves once the reply or the failure has been handled, and rejects only when that handling
// itself fails.
//
// The calls that the user starts show a loading box from the dispatch until the first step of
// the handler that runs; each closes its own box, once, and no other route. A refusal (a code
// other than 20000) is no failure: it is handled as the reply it is, mostly with a toast. A
// failure of the call, a failure while the call builds its request, a reply that holds no record
// and a success handler that fails all take the failure path.
#pragma once

#include "core/store/app_store.h"
#include "core/store/services.h"

namespace pelmora::core {

class Actions {
public:
    explicit Actions(StoreServices services) : services_(std::move(services)) {}

    AppThunk fetchAssets(AssetsParameter parameters, int tabType) const;
    AppThunk fetchMaterials(MaterialsParameter parameters, int tabType) const;
    AppThunk loginByMobile(LoginParameter loginParameter) const;
    AppThunk loginByPwd(LoginParameter loginParameter) const;
    AppThunk SendVerifyCode(LoginParameter verifyCodeParameter) const;
    AppThunk LoadPhoneCodes() const;
    AppThunk Register(UserParameter userParameter) const;
    AppThunk PresetUpdate(PresetParameter parameter) const;
    AppThunk FetchPresets(PresetsParameter parameters) const;
    AppThunk DeletePreset(PresetParameter parameter) const;

private:
    StoreServices services_;
};

} // namespace pelmora::core
