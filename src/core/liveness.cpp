#include "core/liveness.h"

#include <mutex>
#include <unordered_map>

namespace lyr
{

namespace
{

struct Registry
{
    std::mutex lock;
    // Guarded by lock.
    std::unordered_map<const void*, std::weak_ptr<const void>> records;
};

Registry& registry()
{
    // Never destroyed: owners may be destroyed during static destruction.
    static Registry* instance = new Registry();
    return *instance;
}

} // namespace

RegisteredLiveness::RegisteredLiveness(const void* owner) : m_owner(owner), m_alive(std::make_shared<char>(0))
{
    Registry& r = registry();
    std::lock_guard<std::mutex> guard(r.lock);
    r.records[m_owner] = m_alive;
}

RegisteredLiveness::~RegisteredLiveness()
{
    // Expired first: a look-up meanwhile finds a dead record, never none.
    const std::weak_ptr<const void> mine = m_alive;
    m_alive.reset();
    Registry& r = registry();
    std::lock_guard<std::mutex> guard(r.lock);
    const auto it = r.records.find(m_owner);
    if (it != r.records.end() && !it->second.owner_before(mine) && !mine.owner_before(it->second)) {
        r.records.erase(it);
    }
}

bool RegisteredLiveness::find(const void* owner, std::weak_ptr<const void>& record)
{
    Registry& r = registry();
    std::lock_guard<std::mutex> guard(r.lock);
    const auto it = r.records.find(owner);
    if (it == r.records.end()) {
        return false;
    }
    record = it->second;
    return true;
}

} // namespace lyr
