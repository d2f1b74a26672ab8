#pragma once

// The ten colour formats by name, to generate the per-format and per-pair functions that callers
// reach by name (`FillRectBits_R5G6B5`, `BltBits_A8R8G8B8_R5G6B5`...). Each is a thin instance of
// the one template of its family; the dispatchers reach the same instances through their tables.
#define VOST_EACH_COLOR_FORMAT(X) \
  X(R8G8B8) X(A8R8G8B8) X(X8R8G8B8) X(R5G6B5) X(X1R5G5B5) X(A1R5G5B5) X(A4R4G4B4) X(R3G3B2) X(A8R3G3B2) X(X4R4G4B4)

#define VOST_EACH_SOURCE(X, D)                                                                                \
  X(D, R8G8B8) X(D, A8R8G8B8) X(D, X8R8G8B8) X(D, R5G6B5) X(D, X1R5G5B5) X(D, A1R5G5B5) X(D, A4R4G4B4) \
      X(D, R3G3B2) X(D, A8R3G3B2) X(D, X4R4G4B4)

#define VOST_EACH_FORMAT_PAIR(X)                                                                                 \
  VOST_EACH_SOURCE(X, R8G8B8) VOST_EACH_SOURCE(X, A8R8G8B8) VOST_EACH_SOURCE(X, X8R8G8B8)                      \
      VOST_EACH_SOURCE(X, R5G6B5) VOST_EACH_SOURCE(X, X1R5G5B5) VOST_EACH_SOURCE(X, A1R5G5B5)                  \
          VOST_EACH_SOURCE(X, A4R4G4B4) VOST_EACH_SOURCE(X, R3G3B2) VOST_EACH_SOURCE(X, A8R3G3B2)              \
              VOST_EACH_SOURCE(X, X4R4G4B4)
