/*
 * Names four button states as a scoped enumeration, without other code.
 */
#pragma once

namespace skin {

enum class ButtonState { normal, disabled, pressed, selected };

}  // namespace skin
