#pragma once
// Leak-checked (sanitizer) builds only: the system's graphics driver that the
// GL context loads stays mapped until the process ends, so the leak report at
// exit can name it and the system-library suppressions of the executable
// (app/leak_suppressions.cpp) apply to what it keeps. Does nothing in other
// builds.
namespace sky {

void KeepGraphicsDriverMapped();

}  // namespace sky
