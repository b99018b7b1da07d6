// The world tests' scene builder, compiled into the Walk View's tests too.
#include "tests/world/world_builder.cpp"
