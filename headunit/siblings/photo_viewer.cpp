#include "headunit/siblings/photo_viewer.h"

#include "shared/headunit_interface.h"

namespace siblings {

const PlayerKind kPhotoViewerKind{CLASS_PHOTO_VIEWER, TEXT("Tavrin"), u"Photo viewer",
                                  RGB(78, 36, 78), LAST_INFO_SECTION_PHOTO};

int RunPhotoViewer(LPCWSTR commandLine) {
    PlayerWindow viewer(kPhotoViewerKind, commandLine != nullptr ? commandLine : TEXT(""),
                        PlayDurationFromEnvironment());
    if (viewer.Create() == nullptr) {
        return 1;
    }
    return SiblingWindow::RunMessageLoop();
}

} // namespace siblings
