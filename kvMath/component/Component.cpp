/*
 * Keeps components in an ownership tree and streams their basic properties. The constructor links
 * a child into its owner's list and the destructor unlinks it, so a child may be deleted before
 * its owner. Destruction runs the free notifications, then deletes the children, then leaves the
 * owner.
 */
#include "kvMath/component/Component.h"

#include "kvMath/core/Names.h"
#include "kvMath/stream/Reader.h"
#include "kvMath/stream/StreamErrors.h"
#include "kvMath/stream/Writer.h"

#include <algorithm>

namespace kv {

TComponent::TComponent(TComponent* owner) : FOwner(owner)
{
    if (FOwner)
        FOwner->Insert(this);
}

TComponent::~TComponent()
{
    // Holders first: they must not reach this component while it is torn down.
    auto notifications = std::move(FFreeNotifications);
    // The list was moved out first, so a callback that calls RemoveFreeNotification cannot disturb
    // this loop.
    for (auto& [handle, onFree] : notifications)
        onFree();
    // Owned components go last first; each one unregisters itself.
    while (!FComponents.empty())
        delete FComponents.back();
    // This shrinks the owner's list, which is what lets the owner's own delete loop end.
    if (FOwner)
        FOwner->Remove(this);
}

TComponent* TComponent::Components(int index) const
{
    if (index < 0 || index >= ComponentCount())
        return nullptr;
    return FComponents[static_cast<std::size_t>(index)];
}

int TComponent::FreeNotification(TFreeNotifyProc onFree)
{
    FFreeNotifications.emplace_back(++FNextFreeNotification, std::move(onFree));
    return FNextFreeNotification;
}

void TComponent::RemoveFreeNotification(int handle)
{
    std::erase_if(FFreeNotifications, [handle](const auto& n) { return n.first == handle; });
}

void TComponent::Insert(TComponent* child) { FComponents.push_back(child); }

void TComponent::Remove(TComponent* child)
{
    auto it = std::find(FComponents.begin(), FComponents.end(), child);
    if (it != FComponents.end())
        FComponents.erase(it);
}

void TComponent::WriteProperties(TWriter& writer) const
{
    // Zero is the field's initial value, so a skipped tag still reads back correctly into a new
    // component.
    if (FTag != 0) {
        writer.WritePropertyName("Tag");
        writer.WriteInteger(FTag);
    }
}

void TComponent::RequireLeaf(std::span<const std::string> path)
{
    if (path.size() > 1)
        InvalidPropertyPath();
}

void TComponent::ReadProperty(std::span<const std::string> path, TReader& reader)
{
    const std::string& name = path.front();
    int32_t* integer = SameText(name, "Tag")    ? &FTag
                       : SameText(name, "Left") ? &FDesignLeft
                       : SameText(name, "Top")  ? &FDesignTop
                                                : nullptr;
    // The path is checked before the value is read, so "Tag.X" is refused with the field
    // unchanged.
    if (integer) {
        RequireLeaf(path);
        *integer = reader.ReadInteger();
        return;
    }
    if (SameText(name, "Name")) {
        RequireLeaf(path);
        FName = reader.ReadString();
        return;
    }
    PropertyDoesNotExist();
}

} // namespace kv
