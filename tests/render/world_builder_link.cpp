// The world tests' scene builder, compiled into the renderer's tests too.
#include "tests/world/world_builder.cpp"
