// Stands in for a third-party header that only the engine layer (src/platform) may use.
#error "game code uses this library only through the engine layer's own headers (platform/...)"
