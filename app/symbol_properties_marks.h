// The property dialog's tabs of the marks: "字线属性" (lettered line),
// "轴线设置" (axis line) and "标高线设置" (elevation mark).
#pragma once

namespace app {

// Called once from RegisterAppCommands.
void RegisterMarkProperties();

}  // namespace app
