// The libraries the front-end loads at run time, when first needed, instead of linking them:
// SDL 2 for its key names (only when bindings are shown) and libzip for ZIP archives (only when
// one is read, and it brings its compression and cryptography libraries).
#pragma once

#if defined(_WIN32)
constexpr char kSdlLibrary[] = "SDL2.dll";
constexpr char kZipLibrary[] = "zip.dll";
#elif defined(__APPLE__)
constexpr char kSdlLibrary[] = "libSDL2-2.0.0.dylib";
constexpr char kZipLibrary[] = "libzip.5.dylib";
#else
constexpr char kSdlLibrary[] = "libSDL2-2.0.so.0";
constexpr char kZipLibrary[] = "libzip.so.4";
#endif
