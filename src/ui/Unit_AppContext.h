#pragma once
// The run's settings object as the windows reach it. The application makes the object at
// start and installs it here before the first window opens; windows opened from menus and
// hooks read it, the layers below the windows never do (they are handed what they need).
class TAppInfo;

TAppInfo* AppInfo(); // null before the application installs it
void SetAppInfo(TAppInfo* info);
