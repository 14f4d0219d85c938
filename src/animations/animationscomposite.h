#pragma once

#include "animations/animationsanimation.h"
#include "core/hash.h"
#include "core/maybe.h"
#include "core/vector.h"
#include "db/dblink.h"
#include "resource/link.h"

namespace lyr::resource
{
class Tree;
}

namespace lyr::animations
{

/// One child of a composite: an animation held directly, by major id in a database, or by path in
/// a resource tree. On its first resolution it takes a reference on the child and records the
/// composite as the child's parent, unless the child is the composite or one of its ancestors.
class CompositeChild
{
public:
    explicit CompositeChild(lyr::MRObject* owner) : m_owner(owner) {}
    CompositeChild(const CompositeChild&) = delete;
    CompositeChild& operator=(const CompositeChild&) = delete;
    ~CompositeChild() { detach(); }

    void setObject(Animation* animation);
    void setMajorId(unsigned long long id, lyr::db::Database* database);
    void setPath(const lyr::String& path, lyr::resource::Tree* tree);
    void setDatabase(lyr::db::Database* database);
    void setTree(lyr::resource::Tree* tree);
    /// A copy for another owner, resolving again on first use.
    CompositeChild* copyFor(lyr::MRObject* owner) const;

    /// The child, bound on first use; null when it does not resolve.
    Animation* value();
    bool treeMode() const { return m_mode == Mode::Path; }
    unsigned long long majorId() const;
    const lyr::String& path() const { return m_path; }

private:
    enum class Mode
    {
        Object,
        MajorId,
        Path
    };
    Animation* resolve();
    void detach();

    lyr::MRObject* m_owner;
    Mode m_mode = Mode::Object;
    Animation* m_object = nullptr;  // Object mode: the animation given (held while bound)
    unsigned long long m_major_id = 0;
    lyr::db::Database* m_database = nullptr;
    lyr::String m_path;
    lyr::resource::Tree* m_tree = nullptr;
    Animation* m_bound = nullptr;
    bool m_parent_added = false;
};

/// An animation made of other animations. It starts every child on the instance's object, keeps
/// the commands they made for it, and hands the right child's command to the instance each frame.
class Composite : public Animation
{
public:
    Composite();
    Composite(const Composite& other);
    Composite& operator=(const Composite& other);
    ~Composite() override;

    LYR_CLASS_METADATA("lyr::animations::Composite", lyr::animations::Animation)

    /// Appends the animation; throws std::logic_error("Detected loop in lyr::animations::Composite::insert")
    /// when it is this composite or one of its ancestors. Null is ignored.
    void add(Animation* animation);
    /// The same, before the child at pos (out of range: appended).
    void insert(Animation* animation, int pos);
    void add(unsigned long long majorId);
    void insert(unsigned long long majorId, int pos);
    void setAnimationsMajorId(const lyr::Vector<unsigned long long>& ids);
    void setAnimationsNames(const lyr::Vector<lyr::String>& names);
    lyr::Vector<unsigned long long> animationMajorIds() const;
    lyr::Vector<lyr::String> animationNames() const;
    void remove(unsigned int i);
    void clear();
    void swap(int i, int j);
    unsigned int size() const { return static_cast<unsigned int>(m_list.size()); }
    /// The child at i (null when it does not resolve or i is out of range).
    Animation* animation(unsigned int i);

    void setTable(lyr::db::Table* table) override;
    void setPhysicalFile(lyr::resource::ResourceFile* file) override;
    /// Base keys, then "list": the resource names of the children in the same tree.
    bool loadFromValue(const picojson::value& value) override;
    bool applicableTo(lyr::db::Object* object) override;
    void start(Instance* instance) override;
    setstate::AbstractSetStateCommand* stateCommand(lyr::db::Object* object) override;
    const lyr::Vector<AbstractSavedObjectStateCreator*>& creators() const override;

    /// Number of objects the composite keeps commands for (tests).
    size_t commandListCount() const { return m_commands.size(); }

    static lyr::db::schema::Schema* basicSchema();
    lyr::db::schema::Schema* schema() const override;

protected:
    /// The commands of the instance's object, or null.
    const lyr::Vector<setstate::AbstractSetStateCommand*>* commandsFor(Instance* instance) const;
    CompositeChild* newChild();
    void listChanged();
    void dropCommands(lyr::db::Object* object);

    struct Commands
    {
        lyr::Vector<setstate::AbstractSetStateCommand*> list;
        int playing = 0;  // instances playing the composite on the object
    };
    lyr::Hash<lyr::db::Object*, Commands> m_commands;
    lyr::Vector<CompositeChild*> m_list;
    lyr::Maybe<lyr::db::Database*> m_database;
    lyr::Maybe<lyr::resource::Tree*> m_tree;
    mutable lyr::Vector<AbstractSavedObjectStateCreator*> m_gathered;
};

/// Plays every child at once over the composite's own time.
class Parallel : public Composite
{
public:
    LYR_CLASS_METADATA("lyr::animations::Parallel", lyr::animations::Composite)
    void setState(Instance* instance, double time) override;
    /// Sets the time of the composite and of every child.
    void setTime(double time) override;
};

/// Plays the children one after another; its time is the sum of theirs.
class Sequential : public Composite
{
public:
    LYR_CLASS_METADATA("lyr::animations::Sequential", lyr::animations::Composite)
    void setState(Instance* instance, double time) override;
    /// The sum of the children's times.
    double time() const override;
    /// Ignores the value and stores the sum.
    void setTime(double time) override;
    /// An invalid sequential takes the sum of its children's times.
    void updateBeforePlaying() override;
};

} // namespace lyr::animations

LYR_DB_TYPENAME("lyr::animations::Composite", true, lyr::animations::Composite);
LYR_DB_TYPENAME("lyr::animations::Parallel", true, lyr::animations::Parallel);
LYR_DB_TYPENAME("lyr::animations::Sequential", true, lyr::animations::Sequential);
