#include "corvina/media/device_settings.h"

#include <stdio.h>

#include "shared/headunit_interface.h"

// The longest prefix of the file that can matter: the count and 255 pairs. A larger file is read
// only this far, so its size never decides an allocation.
static constexpr size_t SETTINGS_MAX_BYTES = 1 + 2 * 255;

DeviceSettings::DeviceSettings()
    : setting0(0), setting1(0), setting2(0), setting4(0), setting6(0) {}

DeviceSettings::~DeviceSettings() {}

void DeviceSettings::Load() {
    setting0 = 6;
    setting1 = 0;
    setting2 = 0;
    setting4 = 0;
    setting6 = 0;

    FILE* file = _wfopen(FILE_DEVICE_SETTINGS, TEXT("rb"));
    if (file == nullptr) {
        return;
    }
    BYTE bytes[SETTINGS_MAX_BYTES];
    size_t available = 0;
    if (fseek(file, 0, SEEK_END) == 0) {
        const long length = ftell(file);
        if (length > 0 && length % 2 == 1 && fseek(file, 0, SEEK_SET) == 0) {
            const size_t wanted = size_t(length) < sizeof(bytes) ? size_t(length) : sizeof(bytes);
            available = fread(bytes, 1, wanted, file);
        }
    }
    fclose(file);
    if (available == 0) {
        return;
    }
    // Only pairs that lie wholly inside the bytes read count, whatever the count byte claims.
    const size_t pairs = bytes[0];
    for (size_t i = 0; i < pairs && 2 + 2 * i < available; ++i) {
        const BYTE identifier = bytes[1 + 2 * i];
        const int value = bytes[2 + 2 * i];
        switch (identifier) {
        case SETTING_ID_0:
            setting0 = value;
            break;
        case SETTING_ID_1:
            setting1 = value;
            break;
        case SETTING_ID_2:
            setting2 = value;
            break;
        case SETTING_ID_4:
            setting4 = value;
            break;
        case SETTING_ID_6:
            setting6 = value;
            break;
        default:
            break; // identifiers Corvina does not use
        }
    }
}
