#pragma once

#include "kvMath/core/Export.h"

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace kv {
// The stream's reader and writer are internal: hidden in the shared library.
class TWriter;
class TReader;
} // namespace kv

namespace kv KV_API {

// The component base: an owner that frees what it owns, a name, a tag, and the
// streaming of published properties. Each class writes the properties whose
// values differ from their defaults and reads the records that name them.
// Its members raise nothing but std::bad_alloc where they allocate; a free
// notification must not throw (it runs as the component is destroyed).
class TComponent {
public:
    // A component that owner frees with itself; none when owner is null.
    explicit TComponent(TComponent* owner);
    // Frees the components it owns, then runs the free notifications.
    virtual ~TComponent();

    TComponent(const TComponent&) = delete;
    TComponent& operator=(const TComponent&) = delete;

    // The class's name in a stored form.
    virtual const char* ClassName() const { return "TComponent"; }

    // The component that frees this one, or null.
    TComponent* Owner() const { return FOwner; }
    // The component's name in a stored form.
    //@{
    const std::string& Name() const { return FName; }
    void SetName(const std::string& name) { FName = name; }
    //@}
    // A number for the host's own use; the component does nothing with it.
    //@{
    int32_t Tag() const { return FTag; }
    void SetTag(int32_t tag) { FTag = tag; }
    //@}
    // The components this one owns, in the order they were created.
    //@{
    int ComponentCount() const { return static_cast<int>(FComponents.size()); }
    TComponent* Components(int index) const;
    //@}

    // Called once a component has been read from a stored form.
    virtual void Loaded() {}

    // For holders of a reference they do not own (an editor bound to an
    // evaluator): the callback runs once when this component is destroyed.
    // The handle removes it again when the holder goes first.
    using TFreeNotifyProc = std::function<void()>;
    // Registers the callback; returns the handle that removes it.
    int FreeNotification(TFreeNotifyProc onFree);
    // Removes the callback of that handle; an unknown handle is ignored.
    void RemoveFreeNotification(int handle);

    // \cond internal
    // The engine's own, not for hosts (left out of the API reference): the
    // component stream of a model file, whose reader and writer are internal.
    // Writes the property records of the published properties, in their order.
    virtual void WriteProperties(TWriter& writer) const;
    // Applies one record, its name split at periods into a path; throws
    // EPropertyError when no property matches or the value does not fit.
    virtual void ReadProperty(std::span<const std::string> path, TReader& reader);
    // \endcond

protected:
    // \cond internal
    // A path that goes on past a property that holds no object is refused.
    static void RequireLeaf(std::span<const std::string> path);
    // \endcond

private:
    void Insert(TComponent* child);
    void Remove(TComponent* child);

    TComponent* FOwner;
    std::string FName;
    int32_t FTag = 0;
    int32_t FDesignLeft = 0; // design position: read from a stored form, otherwise unused
    int32_t FDesignTop = 0;
    std::vector<TComponent*> FComponents;
    std::vector<std::pair<int, TFreeNotifyProc>> FFreeNotifications;
    int FNextFreeNotification = 0;
};

} // namespace kv
