#include "pipeline/pipeline.h"

namespace lyr::pipeline
{

Pipeline::~Pipeline()
{
    {
        ScopedLock lock(&m_queue_mutex);
        // Insertions that never reached a list still belong to the pipeline.
        for (QueuedCommand& command : m_queue) {
            if ((command.kind == CK_Add || command.kind == CK_Insert) && command.value.third) {
                Step* step = command.value.third;
                size_t index = 0;
                if (!findList(step, &index)) {
                    delete step;
                }
            }
        }
        m_queue.clear();
        m_deferred.clear();
    }
    for (Vector<Step*>* list : {&m_before, &m_user, &m_after}) {
        for (Step* step : *list) {
            delete step;
        }
        list->clear();
    }
}

void Pipeline::add(const StepInsertion& insertion)
{
    Step* step = insertion.third;
    if (insertion.first == PIT_End && step && step->source() == SS_User) {
        ScopedLock lock(&m_contents_mutex);
        // The running thread appends to the list it walks by index: the step runs in this pass.
        // Another thread's append waits in the queue, so the list being walked never changes under it.
        if (!m_changes_locked || std::this_thread::get_id() == m_runner) {
            addNow(insertion);
            return;
        }
    }
    Base::add(insertion);
}

void Pipeline::performQueuedActions()
{
    ScopedLock contents(&m_contents_mutex);
    {
        ScopedLock queue(&m_queue_mutex);
        Vector<DeferredRemoval> deferred;
        deferred.swap(m_deferred);
        for (const DeferredRemoval& removal : deferred) {
            size_t index = 0;
            Vector<Step*>* list = findList(removal.step, &index);
            // A step deleted since the request may have left its address to a new one: match the serial too.
            if (list && (*list)[index]->serial() == removal.serial) {
                removeFromPipeline(removal.step, true);
            }
        }
    }
    Base::performQueuedActions();
}

void Pipeline::addNow(StepInsertion insertion)
{
    const PipelineInsertionType type = insertion.first;
    Step* step = insertion.third;
    if (!step) {
        return;
    }
    switch (type) {
    case PIT_AfterMarkedStep:
    case PIT_BeforeMarkedStep: {
        Step* marked = insertion.second.exists() ? findByMark(insertion.second.value()) : nullptr;
        size_t index = 0;
        Vector<Step*>* list = marked ? findList(marked, &index) : nullptr;
        if (!list) {
            // The pipeline owns the step; nothing else would ever delete it.
            delete step;
            return;
        }
        const size_t at = type == PIT_AfterMarkedStep ? index + 1 : index;
        list->insert(list->begin() + static_cast<std::ptrdiff_t>(at), step);
        return;
    }
    case PIT_EndOfSystemStepsAfterUser:
        m_after.push_back(step);
        return;
    case PIT_EndOfSystemStepsBeforeUser:
        m_before.push_back(step);
        return;
    case PIT_Begin: {
        Vector<Step*>& list = step->source() == SS_User ? m_user : m_before;
        list.insert(list.begin(), step);
        return;
    }
    case PIT_End:
        (step->source() == SS_User ? m_user : m_after).push_back(step);
        return;
    }
    // An unknown insertion type does nothing; the step still belongs to the pipeline.
    delete step;
}

void Pipeline::removeNow(Step* step)
{
    removeFromPipeline(step, false);
}

void Pipeline::clearNow()
{
    Vector<Step*> user;
    user.swap(m_user);
    for (Step* step : user) {
        forgetStep(step);
        delete step;
    }
}

void Pipeline::removeFromPipeline(Step* step, bool deleteStep)
{
    ScopedLock lock(&m_contents_mutex);
    if (m_changes_locked) {
        // The lists are being walked: wait for the end of the pass.
        if (deleteStep) {
            ScopedLock queue(&m_queue_mutex);
            if (step) {
                m_deferred.push_back(DeferredRemoval{step, step->serial()});
            }
        } else {
            Base::remove(step);
        }
        return;
    }
    size_t index = 0;
    Vector<Step*>* list = findList(step, &index);
    if (!list) {
        return;
    }
    list->erase(list->begin() + static_cast<std::ptrdiff_t>(index));
    if (deleteStep) {
        forgetStep(step);
        delete step;
    }
}

bool Pipeline::removeFromPipelineIfHeld(Step* step, uint64_t serial, bool deleteStep)
{
    ScopedLock lock(&m_contents_mutex);
    size_t index = 0;
    if (!step || !findList(step, &index) || step->serial() != serial) {
        return false;
    }
    step->disable();
    removeFromPipeline(step, deleteStep);
    return true;
}

Step* Pipeline::insertStep(PipelineInsertionType type, Step* step)
{
    add(StepInsertion{type, Maybe<String>(), step});
    return step;
}

Step* Pipeline::insertStep(PipelineInsertionType type, const String& mark, Step* step)
{
    Maybe<String> searched;
    searched.setValue(mark);
    add(StepInsertion{type, searched, step});
    return step;
}

Step* Pipeline::append(Step* step)
{
    if (step) {
        step->setSource(SS_User);
    }
    return insertStep(PIT_End, step);
}

Step* Pipeline::prepend(Step* step)
{
    if (step) {
        step->setSource(SS_User);
    }
    return insertStep(PIT_Begin, step);
}

bool Pipeline::contains(const String& mark) const
{
    ScopedLock lock(&m_contents_mutex);
    return findByMark(mark) != nullptr;
}

void Pipeline::enableByMark(const String& mark)
{
    ScopedLock lock(&m_contents_mutex);
    if (Step* step = findByMark(mark)) {
        step->enable();
    }
}

void Pipeline::disableByMark(const String& mark)
{
    ScopedLock lock(&m_contents_mutex);
    if (Step* step = findByMark(mark)) {
        step->disable();
    }
}

bool Pipeline::isStepEnabled(const String& mark) const
{
    ScopedLock lock(&m_contents_mutex);
    const Step* step = findByMark(mark);
    return step && step->enabled();
}

void Pipeline::removeByMarkWith(const String& mark, bool deferred)
{
    Step* step = nullptr;
    uint64_t serial = 0;
    {
        // The serial is read while the step cannot be deleted by a finishing pass.
        ScopedLock lock(&m_contents_mutex);
        step = findByMark(mark);
        if (step) {
            serial = step->serial();
        }
    }
    if (!step) {
        return;
    }
    if (deferred) {
        ScopedLock lock(&m_queue_mutex);
        m_deferred.push_back(DeferredRemoval{step, serial});
    } else {
        remove(step);
    }
}

void Pipeline::run()
{
    {
        ScopedLock lock(&m_contents_mutex);
        // A step running this pipeline again would walk lists it is already walking.
        if (m_running) {
            return;
        }
    }
    performQueuedActions();
    {
        ScopedLock lock(&m_contents_mutex);
        m_running = true;
        m_runner = std::this_thread::get_id();
        m_changes_locked = true;
    }
    struct Unlock
    {
        Pipeline* pipeline;
        ~Unlock()
        {
            ScopedLock lock(&pipeline->m_contents_mutex);
            pipeline->m_changes_locked = false;
            pipeline->m_running = false;
            pipeline->m_runner = std::thread::id();
        }
    };
    {
        // A step that throws leaves the pipeline unlocked; its queued changes apply at the next run.
        Unlock unlock{this};
        runList(m_before);
        runList(m_user);
        runList(m_after);
    }
    performQueuedActions();
}

size_t Pipeline::deferredRemovalCount() const
{
    ScopedLock lock(&m_queue_mutex);
    return m_deferred.size();
}

Step* Pipeline::findByMark(const String& mark) const
{
    for (const Vector<Step*>* list : {&m_before, &m_user, &m_after}) {
        for (Step* step : *list) {
            if (step->hasMark(mark)) {
                return step;
            }
        }
    }
    return nullptr;
}

Vector<Step*>* Pipeline::findList(const Step* step, size_t* index)
{
    if (!step) {
        return nullptr;
    }
    for (Vector<Step*>* list : {&m_before, &m_user, &m_after}) {
        for (size_t i = 0; i < list->size(); ++i) {
            if ((*list)[i] == step) {
                *index = i;
                return list;
            }
        }
    }
    return nullptr;
}

void Pipeline::runList(Vector<Step*>& list)
{
    // Only the running thread changes the lists during the pass, and only by appending user steps,
    // so the index stays valid and the length is read again every time.
    for (size_t i = 0; i < list.size();) {
        Step* step = list[i];
        step->process();
        if (!step->shouldBeDestroyedAfterProcessing()) {
            ++i;
            continue;
        }
        {
            // Other threads look steps up by mark under the contents mutex: take the step out under it too.
            ScopedLock lock(&m_contents_mutex);
            if (i >= list.size() || list[i] != step) {
                size_t found = 0;
                Vector<Step*>* holder = findList(step, &found);
                if (holder != &list) {
                    continue;
                }
                i = found;
            }
            list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
        }
        forgetStep(step);
        delete step;
    }
}

void Pipeline::forgetStep(Step* step)
{
    ScopedLock lock(&m_queue_mutex);
    for (size_t i = 0; i < m_queue.size();) {
        // Neutralised in place: the queue may be being walked by index right now.
        if (m_queue[i].kind == CK_Remove && m_queue[i].removed == step) {
            m_queue[i].kind = -1;
            m_queue[i].removed = nullptr;
        }
        ++i;
    }
}

} // namespace lyr::pipeline
