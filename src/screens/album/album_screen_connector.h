// The album and the video preview, bound to the store.
#pragma once

#include "platform/ui/widget.h"

namespace pelmora::screens {

struct AlbumScreenConnector {
    ui::Key key;
    ui::Widget build(ui::BuildContext& context) const;
};

// The album's copy that nothing opens: the same page without the blur behind it.
struct AssetsScreenConnector {
    ui::Key key;
    ui::Widget build(ui::BuildContext& context) const;
};

// Reads the video's record from the database at every store change.
struct PreviewScreenConnector {
    int videoId = 0;
    ui::Key key;
    ui::Widget build(ui::BuildContext& context) const;
};

} // namespace pelmora::screens
