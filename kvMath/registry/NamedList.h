#pragma once

#include "kvMath/core/Export.h"
#include "kvMath/core/Names.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace kv KV_API {

class TkvMathEvaluator;
template <class TItem> class TNamedList;

// Counts the changes to lists whose items compiled code refers to by position
// or address. Linked code remembers the count it was made at and is made again
// when the count has moved: whatever it copied may be gone.
class TRevision {
public:
    void Note() { ++FValue; }
    uint64_t Value() const { return FValue; }

private:
    uint64_t FValue = 0;
};

// An item of a named list. It appends itself to the list it is given and,
// when destroyed by anyone, removes itself from that list.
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

    void SetItemName(std::string name) { FName = std::move(name); }

private:
    friend class TNamedList<TItem>;
    TNamedList<TItem>* FOwner;
    std::string FName;
};

// The shape shared by the registries and the equation list: an owning, ordered
// list whose items are referred to by position.
template <class TItem>
class TNamedList {
public:
    // Changes are counted in revision when one is given (an evaluator counts all
    // its lists and its equations' parameters together), else in the list's own.
    explicit TNamedList(TkvMathEvaluator* evaluator, TRevision* revision = nullptr)
        : FEvaluator(evaluator), FRevision(revision ? revision : &FOwnRevision)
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

    int IndexOf(std::string_view name) const
    {
        for (std::size_t i = 0; i < FItems.size(); ++i) {
            if (SameText(FItems[i]->Name(), name))
                return static_cast<int>(i);
        }
        return -1;
    }

    void Clear()
    {
        while (!FItems.empty())
            delete static_cast<TItem*>(FItems.back());
    }

    // Counts additions and removals: removing shifts the items behind, and
    // adding a parameter changes how many values a call of its equation takes.
    uint64_t Revision() const { return FRevision->Value(); }
    // Where the changes are counted; the items may count changes of their own there.
    TRevision& Changes() const { return *FRevision; }

private:
    friend class TNamedItem<TItem>;

    void Attach(TNamedItem<TItem>* item)
    {
        FItems.push_back(item);
        FRevision->Note();
    }

    void Detach(TNamedItem<TItem>* item)
    {
        auto it = std::find(FItems.rbegin(), FItems.rend(), item);
        if (it == FItems.rend())
            return;
        FItems.erase(std::next(it).base());
        FRevision->Note();
    }

    TkvMathEvaluator* FEvaluator;
    std::vector<TNamedItem<TItem>*> FItems;
    TRevision FOwnRevision;
    TRevision* FRevision;
};

} // namespace kv
