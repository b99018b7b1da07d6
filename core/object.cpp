/*
 * Ties object memory to the pool: new draws from it and Destroy, through delete, returns it.
 */
#include "core/object.h"

#include "platform/pool.h"

void* O_Object::operator new(std::size_t size) noexcept { return PoolAllocate(size, true); }

void O_Object::operator delete(void* block) noexcept { PoolFree(block); }

int16_t O_Object::WriteTo(O_Stream*) { return 0; }

void O_Object::Destroy() { delete this; }
