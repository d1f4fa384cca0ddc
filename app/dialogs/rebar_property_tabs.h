// The property dialog's tabs of the rebar symbols: "钢筋参数" (straight
// rebar), "圆形箍筋参数", "矩形箍筋参数" and "L形箍筋参数" (the stirrups).
// Like every tab they write only the fields the user changed.
#pragma once

namespace app {

// Registers the four tabs with the property dialog; once is enough, more
// calls change nothing.
void RegisterRebarPropertyTabs();

}  // namespace app
