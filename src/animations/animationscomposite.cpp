/*
 * Builds animations out of other animations, played together or in sequence. Children are kept as
 * links that resolve on demand, and a bound child is referenced unless that would close a cycle.
 * start() starts the children and stores their commands per target object, in list order;
 * setState() looks these up each frame and puts a child's command on the instance before running
 * that child. The stored commands belong to the composite, which deletes them when the last play
 * on the object ends, when a new start replaces them, or in its destructor.
 */
#include "animations/animationscomposite.h"

#include "animations/animationreaders.h"
#include "animations/animationsinstance.h"
#include "animations/setstate.h"
#include "db/dbdatabase.h"
#include "db/dbtable.h"
#include "db/schema.h"
#include "resource/resourcefile.h"
#include "resource/tree.h"

#include <stdexcept>

namespace lyr::animations
{

// --- children --------------------------------------------------------------------------------

void CompositeChild::detach()
{
    // m_bound is cleared before the release, since delRef() may destroy the child and lead back
    // into this code. The parent link is removed first, while the reference still keeps the child
    // alive.
    if (m_bound) {
        Animation* bound = m_bound;
        m_bound = nullptr;
        if (m_parent_added) {
            bound->removeParent(m_owner);
            m_parent_added = false;
            bound->delRef();
        }
    }
    m_parent_added = false;
}

void CompositeChild::setObject(Animation* animation)
{
    detach();
    m_mode = Mode::Object;
    // This is a bare pointer; it is the binding in value() that takes a reference.
    m_object = animation;
    value();  // registered at once
}

void CompositeChild::setMajorId(unsigned long long id, lyr::db::Database* database)
{
    detach();
    m_mode = Mode::MajorId;
    m_major_id = id;
    m_database = database;
}

void CompositeChild::setPath(const lyr::String& path, lyr::resource::Tree* tree)
{
    detach();
    m_mode = Mode::Path;
    m_path = path;
    m_tree = tree;
}

void CompositeChild::setDatabase(lyr::db::Database* database)
{
    detach();
    if (m_mode == Mode::Object) {
        m_major_id = m_object ? m_object->majorId() : 0;
    }
    m_mode = Mode::MajorId;
    m_database = database;
}

void CompositeChild::setTree(lyr::resource::Tree* tree)
{
    detach();
    // A direct child without a path stays direct, as there is nothing to look it up by; any other
    // child, one keyed by major id included, is looked up by path from now on.
    m_mode = m_mode == Mode::Object && m_path.empty() ? Mode::Object : Mode::Path;
    m_tree = tree;
}

CompositeChild* CompositeChild::copyFor(lyr::MRObject* owner) const
{
    auto* copy = new CompositeChild(owner);
    copy->m_mode = m_mode;
    copy->m_object = m_object;
    copy->m_major_id = m_major_id;
    copy->m_database = m_database;
    copy->m_path = m_path;
    copy->m_tree = m_tree;
    // A bound direct child is bound for the new owner at once, so that the copy takes its own
    // reference; id and path children wait for their first use.
    if (m_bound && m_mode == Mode::Object) {
        copy->value();
    }
    return copy;
}

unsigned long long CompositeChild::majorId() const
{
    if (m_mode == Mode::MajorId) {
        return m_major_id;
    }
    return m_mode == Mode::Object && m_object ? m_object->majorId() : 0;
}

Animation* CompositeChild::resolve()
{
    // Ids and paths are looked up afresh on each call, so a changed database or tree is noticed
    // when value() compares the result with what is bound.
    switch (m_mode) {
    case Mode::Object:
        return m_object;
    case Mode::MajorId: {
        lyr::db::Object* found = m_database ? m_database->queryByMajorId(m_major_id) : nullptr;
        return found && found->isInstanceOf("lyr::animations::Animation") ? dynamic_cast<Animation*>(found) : nullptr;
    }
    case Mode::Path: {
        lyr::resource::Resource* found =
            m_tree ? m_tree->getResourceOfClass(m_path, Animation::globalMetaData()->name()) : nullptr;
        return dynamic_cast<Animation*>(found);
    }
    }
    return nullptr;
}

Animation* CompositeChild::value()
{
    Animation* found = resolve();
    if (found == m_bound && (m_bound || !found)) {
        return found;
    }
    detach();
    if (!found) {
        return nullptr;
    }
    // Recorded even if no reference is taken below, so the next call finds the child unchanged;
    // m_parent_added tells detach() whether there is a reference to give back.
    m_bound = found;
    // A child that is the owner or one of its ancestors would close a cycle: it is not held.
    if (!m_owner->isParent(found)) {
        found->addRef();
        found->addParent(m_owner);
        m_parent_added = true;
    }
    return found;
}

// --- composite -------------------------------------------------------------------------------

Composite::Composite()
{
    listChanged();
}

// The base part starts from defaults and the assignment does not copy it: the children, database
// and tree come over, while commands of running plays stay with the other composite.
Composite::Composite(const Composite& other) : Animation()
{
    *this = other;
}

Composite& Composite::operator=(const Composite& other)
{
    if (this == &other) {
        return *this;
    }
    clear();
    for (CompositeChild* child : other.m_list) {
        m_list.push_back(child->copyFor(this));
    }
    m_database = other.m_database;
    m_tree = other.m_tree;
    m_gathered.clear();
    listChanged();
    return *this;
}

Composite::~Composite()
{
    clear();
    for (auto& [object, commands] : m_commands) {
        (void)object;
        for (setstate::AbstractSetStateCommand* command : commands.list) {
            delete command;
        }
    }
}

// The link gets the composite's database or tree first and the caller then sets the final mode, so
// an animation added as an object stays direct even when a database is known.
CompositeChild* Composite::newChild()
{
    auto* child = new CompositeChild(this);
    if (m_database.exists()) {
        child->setDatabase(m_database.value());
    }
    if (m_tree.exists()) {
        child->setTree(m_tree.value());
    }
    return child;
}

void Composite::listChanged()
{
    setParametersValid(!m_list.empty());
    updateValidFlag();
}

void Composite::insert(Animation* animation, int pos)
{
    if (!animation) {
        return;
    }
    // Tested before the link is allocated, so a throw leaks nothing and leaves the list as it was.
    if (isParent(animation)) {
        throw std::logic_error("Detected loop in lyr::animations::Composite::insert");
    }
    CompositeChild* child = newChild();
    child->setObject(animation);
    // With three children, pos 1 inserts before the second, while -1 and 3 both append.
    if (pos >= 0 && static_cast<size_t>(pos) < m_list.size()) {
        m_list.insert(m_list.begin() + pos, child);
    } else {
        m_list.push_back(child);
    }
    listChanged();
}

void Composite::add(Animation* animation)
{
    insert(animation, -1);
}

void Composite::insert(unsigned long long majorId, int pos)
{
    // No loop test is made here, because the id is not resolved yet; value() checks for a cycle
    // when it binds.
    CompositeChild* child = newChild();
    child->setMajorId(majorId, m_database.exists() ? m_database.value() : nullptr);
    if (pos >= 0 && static_cast<size_t>(pos) < m_list.size()) {
        m_list.insert(m_list.begin() + pos, child);
    } else {
        m_list.push_back(child);
    }
    listChanged();
}

void Composite::add(unsigned long long majorId)
{
    insert(majorId, -1);
}

void Composite::setAnimationsMajorId(const lyr::Vector<unsigned long long>& ids)
{
    clear();
    for (unsigned long long id : ids) {
        add(id);
    }
}

void Composite::setAnimationsNames(const lyr::Vector<lyr::String>& names)
{
    clear();
    for (const lyr::String& name : names) {
        CompositeChild* child = newChild();
        child->setPath(name, m_tree.exists() ? m_tree.value() : nullptr);
        m_list.push_back(child);
    }
    listChanged();
}

lyr::Vector<unsigned long long> Composite::animationMajorIds() const
{
    lyr::Vector<unsigned long long> ids;
    for (const CompositeChild* child : m_list) {
        // Path children leave a 0 here, and the others leave an empty string in animationNames(),
        // so both lists keep the children's positions.
        ids.push_back(child->treeMode() ? 0 : child->majorId());
    }
    return ids;
}

lyr::Vector<lyr::String> Composite::animationNames() const
{
    lyr::Vector<lyr::String> names;
    for (const CompositeChild* child : m_list) {
        names.push_back(child->treeMode() ? child->path() : lyr::String());
    }
    return names;
}

void Composite::remove(unsigned int i)
{
    if (i < m_list.size()) {
        delete m_list[i];
        m_list.erase(m_list.begin() + i);
        listChanged();
    }
}

void Composite::clear()
{
    lyr::Vector<CompositeChild*> children;
    // The list is emptied before a child is deleted, so code reached through a release does not
    // meet deleted links in m_list.
    std::swap(children, m_list);
    for (CompositeChild* child : children) {
        delete child;
    }
    listChanged();
}

void Composite::swap(int i, int j)
{
    if (i >= 0 && j >= 0 && static_cast<size_t>(i) < m_list.size() && static_cast<size_t>(j) < m_list.size()) {
        std::swap(m_list[static_cast<size_t>(i)], m_list[static_cast<size_t>(j)]);
    }
}

Animation* Composite::animation(unsigned int i)
{
    return i < m_list.size() ? m_list[i]->value() : nullptr;
}

void Composite::setTable(lyr::db::Table* table)
{
    Animation::setTable(table);
    lyr::db::Database* database = table ? table->database() : nullptr;
    // The database and the tree exclude each other. A null database is passed on to the children
    // too, which makes them let go of what they had bound.
    m_database.clear();
    if (database) {
        m_database.setValue(database);
    }
    m_tree.clear();
    for (CompositeChild* child : m_list) {
        child->setDatabase(database);
    }
}

void Composite::setPhysicalFile(lyr::resource::ResourceFile* file)
{
    Animation::setPhysicalFile(file);
    lyr::resource::Tree* tree = file ? file->tree() : nullptr;
    m_tree.clear();
    if (tree) {
        m_tree.setValue(tree);
    }
    m_database.clear();
    for (CompositeChild* child : m_list) {
        child->setTree(tree);
    }
}

bool Composite::loadFromValue(const picojson::value& value)
{
    const bool loaded = Animation::loadFromValue(value);
    if (!loaded) {
        return false;
    }
    // A missing "list" is not an error: the children already there stay.
    const lyr::Maybe<lyr::Vector<lyr::String>> names = read::strings(value, "list");
    if (names.exists()) {
        setAnimationsNames(names.value());
    }
    return loaded;
}

bool Composite::applicableTo(lyr::db::Object* object)
{
    if (!object) {
        return false;
    }
    bool result = true;
    // The loop goes on after a refusal, because an unresolved child further down must still mark
    // the composite invalid; the children after a refusal are resolved but not asked.
    for (CompositeChild* child : m_list) {
        Animation* animation = child->value();
        if (!animation) {
            setParametersValid(false);
            updateValidFlag();
            result = false;
        } else if (result) {
            result = animation->applicableTo(object);
        }
    }
    return result;
}

void Composite::dropCommands(lyr::db::Object* object)
{
    const auto entry = m_commands.find(object);
    if (entry == m_commands.end()) {
        return;
    }
    for (setstate::AbstractSetStateCommand* command : entry->second.list) {
        delete command;
    }
    m_commands.erase(entry);
}

void Composite::start(Instance* instance)
{
    lyr::db::Object* object = instance->object();
    if (!applicableTo(object)) {
        return;
    }
    lyr::Vector<setstate::AbstractSetStateCommand*> commands;
    for (CompositeChild* child : m_list) {
        Animation* animation = child->value();
        if (!animation) {
            // A null holds the place, so that an index means the same child in m_list and in the
            // command list.
            commands.push_back(nullptr);
            continue;
        }
        animation->start(instance);
        commands.push_back(animation->stateCommand(object));
    }
    auto entry = m_commands.find(object);
    int playing = 0;
    if (entry != m_commands.end()) {
        // The count survives a restart on the same object: two overlapping plays make 2, the first
        // end lowers it to 1 and the second drops the commands. setState() fetches the list on
        // each frame, so the earlier play moves to the new commands too.
        playing = entry->second.playing;
        for (setstate::AbstractSetStateCommand* command : entry->second.list) {
            delete command;
        }
    }
    m_commands.insert(object, Commands{commands, playing + 1});
    // The entry goes when the last instance playing this composite on the object ends; the hook
    // holds the composite, so it outlives the instance's other references. Each start adds its own
    // hook (a composite inside another adds one too), and each hook runs once.
    lyr::Ref<Composite> self(this);
    instance->addEndHook([self, object](Instance* ended) {
        auto found = self->m_commands.find(object);
        if (found != self->m_commands.end() && --found->second.playing <= 0) {
            // The instance must not keep a command that dropCommands() is about to delete; a
            // command from outside this list is left in place.
            if (ended->stateCommand() && std::find(found->second.list.begin(), found->second.list.end(),
                                                   ended->stateCommand()) != found->second.list.end()) {
                ended->setStateCommand(nullptr, false);
            }
            self->dropCommands(object);
        }
    });
}

setstate::AbstractSetStateCommand* Composite::stateCommand(lyr::db::Object*)
{
    return nullptr;
}

const lyr::Vector<AbstractSavedObjectStateCreator*>& Composite::creators() const
{
    // Rebuilt on each call, so a reference returned earlier shows the new contents. Duplicates
    // stay: two Color children give two creators for "color".
    m_gathered.clear();
    for (CompositeChild* child : m_list) {
        if (Animation* animation = child->value()) {
            const lyr::Vector<AbstractSavedObjectStateCreator*>& list = animation->creators();
            m_gathered.insert(m_gathered.end(), list.begin(), list.end());
        }
    }
    return m_gathered;
}

const lyr::Vector<setstate::AbstractSetStateCommand*>* Composite::commandsFor(Instance* instance) const
{
    const auto entry = m_commands.find(instance->object());
    return entry == m_commands.end() ? nullptr : &entry->second.list;
}

lyr::db::schema::Schema* Composite::basicSchema()
{
    // Here "list" carries major ids, while loadFromValue() reads resource names under the same
    // key.
    static lyr::db::schema::Schema* const schema = lyr::db::schema::makeClassSchema(
        Animation::basicSchema(),
        {{"list", new lyr::db::MethodPair<Composite, lyr::Vector<unsigned long long>>(&Composite::animationMajorIds,
                                                                                      &Composite::setAnimationsMajorId)}});
    return schema;
}

lyr::db::schema::Schema* Composite::schema() const
{
    return basicSchema();
}

// --- parallel and sequential -----------------------------------------------------------------

void Parallel::setState(Instance* instance, double time)
{
    const lyr::Vector<setstate::AbstractSetStateCommand*>* commands = commandsFor(instance);
    if (!commands) {
        return;
    }
    for (size_t i = 0; i < m_list.size() && i < commands->size(); ++i) {
        Animation* child = m_list[i]->value();
        if (!child) {
            continue;
        }
        child->setTime(this->time());
        // Must come before the child's setState(), since a simple child applies its value to
        // whatever command the instance holds. A nested composite has null here and installs its
        // own children's commands.
        instance->setStateCommand((*commands)[i], false);
        child->setState(instance, time);
    }
}

void Parallel::setTime(double time)
{
    Animation::setTime(time);
    for (CompositeChild* child : m_list) {
        if (Animation* animation = child->value()) {
            animation->setTime(time);
        }
    }
}

double Sequential::time() const
{
    double sum = 0.0;
    for (CompositeChild* child : m_list) {
        if (Animation* animation = child->value()) {
            sum += animation->time();
        }
    }
    return sum;
}

void Sequential::setTime(double)
{
    Animation::setTime(time());
}

void Sequential::updateBeforePlaying()
{
    // The time stored in the base does not follow children that are added or changed later, so it
    // is refreshed here before the flag is worked out again.
    if (!valid()) {
        Animation::setTime(time());
        updateValidFlag();
    }
}

void Sequential::setState(Instance* instance, double time)
{
    const lyr::Vector<setstate::AbstractSetStateCommand*>* commands = commandsFor(instance);
    if (!commands) {
        return;
    }
    double offset = 0.0;
    for (size_t i = 0; i < m_list.size(); ++i) {
        Animation* child = m_list[i]->value();
        if (!child) {
            continue;
        }
        // Time counted from this child's start. With children lasting 2 and 3, time 2.5 passes the
        // first and drives the second at 0.5; exactly 2 drives the second at 0, and 5 drives
        // neither. A child lasting 0 is passed over.
        const double local = time - offset;
        if (child->time() > local) {
            // A child position past the stored list (the list changed since the start) is not driven.
            if (i < commands->size()) {
                instance->setStateCommand((*commands)[i], false);
                child->setState(instance, local);
            }
            return;
        }
        offset += child->time();
    }
}

} // namespace lyr::animations
