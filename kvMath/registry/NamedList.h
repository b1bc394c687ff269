#pragma once

#include "kvMath/core/Exception.h"
#include "kvMath/core/Export.h"
#include "kvMath/core/Names.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace kv KV_API {

class TkvMathEvaluator;
template <class TItem> class TNamedList;

// An item of a named list. It appends itself to the list it is given and,
// when destroyed by anyone, removes itself from that list. Nothing here
// raises but std::bad_alloc as it is appended.
template <class TItem>
class TNamedItem {
public:
    TNamedItem(const TNamedItem&) = delete;
    TNamedItem& operator=(const TNamedItem&) = delete;
    virtual ~TNamedItem()
    {
        if (FOwner)
            FOwner->Detach(this);
    }

    const std::string& Name() const { return FName; }
    TNamedList<TItem>* Owner() const { return FOwner; }

protected:
    TNamedItem(TNamedList<TItem>* owner, std::string name) : FOwner(owner), FName(std::move(name))
    {
        if (FOwner)
            FOwner->Attach(this);
    }

    void SetItemName(std::string name)
    {
        if (FOwner)
            FOwner->Unindex(this);
        FName = std::move(name);
        if (FOwner)
            FOwner->Index(this);
    }

private:
    friend class TNamedList<TItem>;
    TNamedList<TItem>* FOwner;
    std::string FName;
    std::size_t FPosition = 0; // its place in the owner's list
};

// The shape shared by the registries and the equation list: an owning, ordered
// list whose items are referred to by position. Its members raise nothing
// (the checked forms of registration aside, ERegistryError).
template <class TItem>
class TNamedList {
public:
    // A list of evaluator's (none for an equation's parameters). The
    // evaluator makes its lists; changes is the engine's own: where it is
    // given, changes are counted there (an evaluator counts all its lists and
    // its equations' parameters together), else in the list's own count.
    // Linked code remembers the count it was made at and is made again when
    // the count has moved: whatever it copied may be gone.
    explicit TNamedList(TkvMathEvaluator* evaluator, uint64_t* changes = nullptr)
        : FEvaluator(evaluator), FChanges(changes ? changes : &FOwnChanges)
    {
    }
    TNamedList(const TNamedList&) = delete;
    TNamedList& operator=(const TNamedList&) = delete;
    ~TNamedList() { Clear(); }

    TkvMathEvaluator* Evaluator() const { return FEvaluator; }
    int Count() const { return static_cast<int>(FItems.size()); }

    TItem* Items(int index) const
    {
        if (index < 0 || index >= Count())
            return nullptr;
        return static_cast<TItem*>(FItems[static_cast<std::size_t>(index)]);
    }

    // The place of the first item of that name, letter case aside; -1 for none.
    int IndexOf(std::string_view name) const
    {
        const auto named = FByName.find(name);
        return named == FByName.end() ? -1 : static_cast<int>(named->second.front()->FPosition);
    }

    void Clear()
    {
        while (!FItems.empty())
            delete static_cast<TItem*>(FItems.back());
    }

    // Destroys every item of that name, letter case aside; false when there
    // was none. Equations built before refer to items by place (the items
    // behind move down): build them again.
    bool Remove(std::string_view name)
    {
        const bool found = IndexOf(name) >= 0;
        for (int at = IndexOf(name); at >= 0; at = IndexOf(name))
            delete Items(at);
        return found;
    }

    // \cond internal
    // The engine's own, not for hosts (left out of the API reference): what
    // linked code compares to find that a list changed.
    // Counts additions and removals: removing shifts the items behind, and
    // adding a parameter changes how many values a call of its equation takes.
    uint64_t Revision() const { return *FChanges; }
    // Counts removals alone: the places of the items behind a removed one
    // then name other items, while an addition leaves every place as it was.
    uint64_t Removals() const { return FRemovals; }
    // Where the changes are counted; the items may count changes of their own there.
    uint64_t& Changes() const { return *FChanges; }
    // \endcond

protected:
    // For the checked forms of registration: a name that must be free.
    void RequireFree(const std::string& name) const
    {
        if (IndexOf(name) >= 0)
            throw ERegistryError("\"" + name + "\" is registered already");
    }
    // For a replacement: the place of the first item of a name that must be taken.
    int PlaceOf(const std::string& name) const
    {
        const int at = IndexOf(name);
        if (at < 0)
            throw ERegistryError("\"" + name + "\" is not registered");
        return at;
    }

    // Puts fresh, the list's last item, in the place at, destroying the item
    // there: the other items keep their places, so the equations built before
    // name fresh where they named the item it replaces.
    TItem* Supersede(int at, TItem* fresh)
    {
        TNamedItem<TItem>* old = FItems[static_cast<std::size_t>(at)];
        Unindex(old);
        Unindex(fresh);
        FItems.pop_back();
        FItems[static_cast<std::size_t>(at)] = fresh;
        fresh->FPosition = static_cast<std::size_t>(at);
        Index(fresh);
        old->FOwner = nullptr;
        delete static_cast<TItem*>(old);
        ++FRemovals; // what the place named is gone
        ++*FChanges;
        return fresh;
    }

private:
    friend class TNamedItem<TItem>;

    // The items of one name, letter case aside, in list order.
    using TNamesakes = std::vector<TNamedItem<TItem>*>;

    void Attach(TNamedItem<TItem>* item)
    {
        item->FPosition = FItems.size();
        FItems.push_back(item);
        Index(item);
        ++*FChanges;
    }

    void Detach(TNamedItem<TItem>* item)
    {
        const std::size_t position = item->FPosition;
        if (position >= FItems.size() || FItems[position] != item)
            return;
        Unindex(item);
        FItems.erase(FItems.begin() + static_cast<std::ptrdiff_t>(position));
        for (std::size_t i = position; i < FItems.size(); ++i)
            FItems[i]->FPosition = i;
        ++FRemovals;
        ++*FChanges;
    }

    void Index(TNamedItem<TItem>* item)
    {
        TNamesakes& namesakes = FByName.try_emplace(item->FName).first->second;
        const auto later = std::upper_bound(
            namesakes.begin(), namesakes.end(), item->FPosition,
            [](std::size_t position, const TNamedItem<TItem>* other) { return position < other->FPosition; });
        namesakes.insert(later, item);
    }

    void Unindex(TNamedItem<TItem>* item)
    {
        const auto named = FByName.find(item->FName);
        if (named == FByName.end())
            return;
        TNamesakes& namesakes = named->second;
        const auto it = std::find(namesakes.rbegin(), namesakes.rend(), item); // mostly the last one added
        if (it != namesakes.rend())
            namesakes.erase(std::next(it).base());
        if (namesakes.empty())
            FByName.erase(named);
    }

    TkvMathEvaluator* FEvaluator;
    std::vector<TNamedItem<TItem>*> FItems;
    // By name, for lookups in constant time however long the list (a model's
    // lines look each other up as they are built).
    std::unordered_map<std::string, TNamesakes, TNameHash, TSameName> FByName;
    uint64_t FRemovals = 0;
    uint64_t FOwnChanges = 0;
    uint64_t* FChanges;
};

} // namespace kv
