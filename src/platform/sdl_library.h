// Where SDL 2 is found when the front-end loads it at run time (it needs only SDL's key names,
// and only when bindings are shown, so it does not link the library at start-up).
#pragma once

#if defined(_WIN32)
constexpr char kSdlLibrary[] = "SDL2.dll";
#elif defined(__APPLE__)
constexpr char kSdlLibrary[] = "libSDL2-2.0.0.dylib";
#else
constexpr char kSdlLibrary[] = "libSDL2-2.0.so.0";
#endif
