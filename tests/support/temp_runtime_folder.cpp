#include "temp_runtime_folder.h"

#include "platform/runtime_dir.h"
#include "temp_folder.h"

namespace testing_support {

TempRuntimeFolder::TempRuntimeFolder()
    : folder_(MakeTempFolder("hu")), variable_(platform::kRuntimeVariable, folder_.Path()) {}

} // namespace testing_support
