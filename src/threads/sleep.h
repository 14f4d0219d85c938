#pragma once

namespace lyr
{

/// Suspends the calling thread; 0 gives up the rest of its time slice.
void sleep(unsigned int milliseconds);

}
