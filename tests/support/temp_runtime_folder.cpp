/*
 * Makes a fresh "hu" folder and names it in the runtime variable. folder_ is declared before
 * variable_, so its path exists when variable_ is built.
 */
#include "temp_runtime_folder.h"

#include "platform/display_socket.h"
#include "platform/runtime_dir.h"
#include "temp_folder.h"

namespace testing_support {

TempRuntimeFolder::TempRuntimeFolder()
    : folder_(MakeTempFolder("hu")), variable_(platform::kRuntimeVariable, folder_.Path()) {}

std::string TempRuntimeFolder::Socket() const {
    return Host() + "/" + platform::display::kSocketName;
}

} // namespace testing_support
