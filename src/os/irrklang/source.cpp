/*
 * Gives locked access to a sound source's defaults and length, and deletes the OpenAL buffer when
 * its Buffer object goes.
 */
#include "os/irrklang/detail.h"

#include <cmath>

namespace irrklang::detail {

Buffer::~Buffer()
{
    // The owner makes its device's context current before the last source of a buffer goes.
    if (id != 0)
        alDeleteBuffers(1, &id);
}

unsigned int SourceImpl::getPlayLength()
{
    std::lock_guard guard(layerLock());
    return static_cast<unsigned int>(m_buffer->lengthMs());
}

float SourceImpl::getDefaultVolume()
{
    std::lock_guard guard(layerLock());
    return m_volume;
}

void SourceImpl::setDefaultVolume(float volume)
{
    std::lock_guard guard(layerLock());
    // NaN and infinities leave the old value; negatives become 0. Existing sounds keep their gain,
    // as each SoundImpl has its own m_volume.
    if (std::isfinite(volume))
        m_volume = volume < 0.0f ? 0.0f : volume;
}

float SourceImpl::getDefaultMinDistance()
{
    std::lock_guard guard(layerLock());
    return m_minDistance;
}

void SourceImpl::setDefaultMinDistance(float distance)
{
    std::lock_guard guard(layerLock());
    m_minDistance = distance;
}

float SourceImpl::getDefaultMaxDistance()
{
    std::lock_guard guard(layerLock());
    return m_maxDistance;
}

void SourceImpl::setDefaultMaxDistance(float distance)
{
    std::lock_guard guard(layerLock());
    m_maxDistance = distance;
}

}  // namespace irrklang::detail
