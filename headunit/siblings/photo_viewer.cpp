#include "headunit/siblings/photo_viewer.h"

#include "shared/headunit_interface.h"

namespace siblings {

// Defines the photo viewer's player kind, which leaves streams false and so does not read its file
// while playing.
const PlayerKind kPhotoViewerKind{CLASS_PHOTO_VIEWER, TEXT("Tavrin"), u"Photo viewer",
                                  RGB(78, 36, 78), LAST_INFO_SECTION_PHOTO};

} // namespace siblings
