#pragma once

// True when the environment names a display (DISPLAY or WAYLAND_DISPLAY): the program then runs
// with a QApplication and its windows; without one it runs headless on a QCoreApplication.
bool HasDisplay();
