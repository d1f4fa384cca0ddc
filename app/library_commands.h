// The library menu's commands that manage the two libraries.
#pragma once

// "图库管理" (managetuku) and "填充样式库管理" (brushlibrary).
void RegisterLibraryCommands();
