/*
 * Pauses the calling thread, yielding on 0 because a zero sleep_for may return without
 * rescheduling.
 */
#include "threads/sleep.h"

#include <chrono>
#include <thread>

namespace lyr
{

void sleep(unsigned int milliseconds)
{
    if (milliseconds == 0)
        std::this_thread::yield();
    else
        std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

}
