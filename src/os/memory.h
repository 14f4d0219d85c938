#pragma once

namespace lyr::os {

/// Makes the C library's allocator hand large freed blocks (decoded pictures, sounds) back to the system, where
/// by default it keeps them in its heap once blocks of their size have been freed. Call early; idempotent.
void returnLargeBlocksToSystem();

}  // namespace lyr::os
