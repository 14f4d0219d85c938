#include "plugins/jsglue/api.h"

// Script threads, mutexes and semaphores.
namespace lyr::jsglue
{

void exposeThread(Context*) {}
void exposeMutex(Context*) {}
void exposeSemaphore(Context*) {}

} // namespace lyr::jsglue
