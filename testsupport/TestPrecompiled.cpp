// Compiles the test programs' shared precompiled header (cmake/Vost.cmake).
