/*
 * Builds an ownership tree: constructing a component appends it to its owner's list, and
 * destroying one deletes its children, then takes it off that list.
 */
#include "kvMath/core/Component.h"

#include <algorithm>

TComponent::TComponent(TComponent* owner) : FOwner(owner)
{
    if (FOwner)
        FOwner->Insert(this);
}

TComponent::~TComponent()
{
    // Owned components go last first; each one unregisters itself.
    while (!FComponents.empty())
        delete FComponents.back();
    // The owner's destructor loop ends only because this shrinks its list; otherwise it would
    // delete the same pointer twice.
    if (FOwner)
        FOwner->Remove(this);
}

TComponent* TComponent::Components(int index) const
{
    if (index < 0 || index >= ComponentCount())
        return nullptr;
    return FComponents[static_cast<std::size_t>(index)];
}

void TComponent::Insert(TComponent* child) { FComponents.push_back(child); }

void TComponent::Remove(TComponent* child)
{
    auto it = std::find(FComponents.begin(), FComponents.end(), child);
    if (it != FComponents.end())
        FComponents.erase(it);
}
