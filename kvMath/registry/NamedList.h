#pragma once

#include "kvMath/core/Names.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

class TkvMathEvaluator;
template <class TItem> class TNamedList;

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
    explicit TNamedList(TkvMathEvaluator* evaluator) : FEvaluator(evaluator) {}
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

    // Counts removals. Adding never moves an item, removing shifts the ones
    // behind it: compiled code that caches item addresses re-resolves its
    // positions when this number has changed.
    unsigned Revision() const { return FRevision; }

private:
    friend class TNamedItem<TItem>;

    void Attach(TNamedItem<TItem>* item) { FItems.push_back(item); }

    void Detach(TNamedItem<TItem>* item)
    {
        auto it = std::find(FItems.rbegin(), FItems.rend(), item);
        if (it == FItems.rend())
            return;
        FItems.erase(std::next(it).base());
        ++FRevision;
    }

    TkvMathEvaluator* FEvaluator;
    std::vector<TNamedItem<TItem>*> FItems;
    unsigned FRevision = 0;
};
